// Resource ids of the main program, in sections by kind. Each id is written
// once here; code and the .rc files use the names.
//
// Sections: string table (1 to 448). Dialogs, controls, menus, commands and
// bitmaps get their own sections as they are added.
#pragma once

// ---------------------------------------------------------------------------
// String table. Numbers are fixed: other texts are reached by arithmetic on
// them (run-state texts at 343 + outcome, confirmation captions at 295 +
// direction, progress actions at 299 + direction, tab labels at 224 + page,
// menu help at command - 14), so a number never moves.
// ---------------------------------------------------------------------------

// Date and time forms, month names, chooser file types.
#define IDS_MONTH_NAMES               1
#define IDS_FMT_TIME_STAMP            2
#define IDS_FMT_DATE_TIME             3
#define IDS_FMT_SHORT_DATE_TIME       4
#define IDS_FMT_FILE_DETAILS          5
#define IDS_FMT_INFO_DATE_TIME        6
#define IDS_DEFAULT_START_LIMIT       7
#define IDS_DEFAULT_END_LIMIT         8
#define IDS_FMT_DIR_BAR               9
#define IDS_FILTER_SCRIPT             10
#define IDS_FILTER_LOG                11
#define IDS_FILTER_EXECUTABLE         12

// Status texts of files and sub-directories.
#define IDS_DIR_TREE_1                16
#define IDS_DIR_TREE_2                17
#define IDS_FILE_SHARE_VIOLATION      18
#define IDS_FILE_COPY_ERROR           19
#define IDS_FILE_ACCESS_DENIED        20
#define IDS_FILE_NO_ROOM              21
#define IDS_FILE_SUBDIR_ERROR         22
#define IDS_FILE_USER_DECISION        23
#define IDS_FILE_USER_CANCELLED       24
#define IDS_FILE_EXCLUDED_DATE        25
#define IDS_FILE_EXCLUDED_NAME        26
#define IDS_FILE_EXCLUDED_READ_ONLY   27
#define IDS_FILE_EXCLUDED_HIDDEN      28
#define IDS_FILE_EXCLUDED_TREE        29
#define IDS_FILE_EXCLUDED_SUBDIR      30
#define IDS_FILE_UP_TO_DATE           31
#define IDS_FILE_COPIED               32
#define IDS_FILE_NEEDS_COPYING        33
#define IDS_FILE_UPDATED              34
#define IDS_FILE_NEEDS_UPDATING       35
#define IDS_SUBDIR_NO_PARENT          36
#define IDS_SUBDIR_READ_ONLY_DISK     37
#define IDS_SUBDIR_DISK_ERROR         38
#define IDS_SUBDIR_DISK_FULL          39
#define IDS_SUBDIR_CREATE_FAILED      40
#define IDS_SUBDIR_USER_CANCELLED     41
#define IDS_SUBDIR_EXCLUDED_TREE      42
#define IDS_SUBDIR_EXCLUDED_NAME      43
#define IDS_SUBDIR_EXCLUDED_HIDDEN    44
#define IDS_SUBDIR_EXCLUDED_READ_ONLY 45
#define IDS_SUBDIR_NOT_AUTHORISED     46
#define IDS_SUBDIR_USER_DECISION      47
#define IDS_SUBDIR_NEEDS_CREATING     48
#define IDS_SUBDIR_CREATED            49
#define IDS_SUBDIR_EXISTS             50
#define IDS_BASE_DIR_NO_DATE          51

// Chooser titles.
#define IDS_TITLE_OPEN_SCRIPT         55
#define IDS_TITLE_SAVE_SCRIPT         56
#define IDS_TITLE_LOG_FILE            57
#define IDS_TITLE_LOG_VIEWER          58

// Status-line help of menus and menu items.
#define IDS_HELP_FRAME_SYSMENU        64
#define IDS_HELP_TASK_SYSMENU         65
#define IDS_HELP_MENU_FILE            66
#define IDS_HELP_MENU_LOGGING         67
#define IDS_HELP_MENU_SETUP           68
#define IDS_HELP_MENU_RECONCILE       69
#define IDS_HELP_MENU_WINDOW          70
#define IDS_HELP_MENU_HELP            71
#define IDS_HELP_FRAME_RESTORE        72
#define IDS_HELP_FRAME_MOVE           73
#define IDS_HELP_FRAME_SIZE           74
#define IDS_HELP_FRAME_MINIMISE       75
#define IDS_HELP_FRAME_MAXIMISE       76
#define IDS_HELP_FRAME_CLOSE          77
#define IDS_HELP_FRAME_TASKLIST       78
#define IDS_HELP_MDI_CLOSE            79
#define IDS_HELP_TASK_RESTORE         80
#define IDS_HELP_TASK_MOVE            81
#define IDS_HELP_TASK_SIZE            82
#define IDS_HELP_TASK_MINIMISE        83
#define IDS_HELP_TASK_MAXIMISE        84
#define IDS_HELP_TASK_CLOSE           85
#define IDS_HELP_TASK_NEXT            86
#define IDS_HELP_RESET                87
#define IDS_HELP_OPEN_SCRIPT          88
#define IDS_HELP_SAVE_SCRIPT          89
#define IDS_HELP_SAVE_SCRIPT_AS       90
#define IDS_HELP_EXIT                 91
#define IDS_HELP_RECENT_SCRIPT        92
#define IDS_HELP_SETUP_LOGGING        98
#define IDS_HELP_VIEW_LOG             99
#define IDS_HELP_START_LOGGING        100
#define IDS_HELP_ADD_TASK             101
#define IDS_HELP_DELETE_TASK          102
#define IDS_HELP_EDIT_TASK            103
#define IDS_HELP_DISABLE_TASK         104
#define IDS_HELP_DEFAULTS             105
#define IDS_HELP_FONT                 106
#define IDS_HELP_PREVIEW              107
#define IDS_HELP_RECONCILE            108
#define IDS_HELP_DRIVE_STATISTICS     109
#define IDS_HELP_FILE_COUNTS          110
#define IDS_HELP_CASCADE              111
#define IDS_HELP_TILE                 112
#define IDS_HELP_ARRANGE_ICONS        113
#define IDS_HELP_INDEX                114
#define IDS_HELP_ON_HELP              115
#define IDS_HELP_ABOUT                116
#define IDS_HELP_DIRECTORY_DATA       118
#define IDS_HELP_FILE_DATA            119
#define IDS_HELP_STOP_LOGGING         121
#define IDS_HELP_ENABLE_TASK          122
#define IDS_HELP_SWITCH_TASK          125

// Drive errors.
#define IDS_ERR_TOO_MANY_FILES        128
#define IDS_ERR_NO_DRIVE              129
#define IDS_ERR_WRITE_PROTECTED       130
#define IDS_ERR_NOT_READY             131
#define IDS_ERR_DRIVE_ACCESS          132
#define IDS_ERR_SHARING               133
#define IDS_ERR_CREATE_DIR            134
#define IDS_ERR_ACCESS_DENIED         137
#define IDS_ERR_DRIVE_OTHER           138

// Script and settings keys, defaults and fill-in words.
#define IDS_KEY_TASK_SECTION          150
#define IDS_DEFAULT_TASK_WND_SIZE     154
#define IDS_KEY_INCLUDE_MASK          162
#define IDS_KEY_EXCLUDE_MASK          163
#define IDS_KEY_CONFIRM_COPIES        176
#define IDS_KEY_CONFIRM_OVERWRITES    177
#define IDS_KEY_OVERWRITE_ROS         178
#define IDS_KEY_UPDATE_DIR1           179
#define IDS_KEY_UPDATE_DIR2           180
#define IDS_KEY_BACKUP_SUBS           181
#define IDS_KEY_CREATE_NEW_SUBS       182
#define IDS_KEY_CONFIRM_CREATE_SUBS   183
#define IDS_ASK_SAVE_CHANGES          192
#define IDS_ASK_REVERT                193
#define IDS_MASK_KIND_INCLUDE         194
#define IDS_MASK_KIND_EXCLUDE         195
#define IDS_LIMIT_START               196
#define IDS_LIMIT_FINISH              197
#define IDS_FILE_KIND_INI             198
#define IDS_FILE_KIND_SCRIPT          199
#define IDS_DEFAULT_TASK_NAME         200

// Script loading.
#define IDS_ERR_BAD_SCRIPT            208
#define IDS_ERR_NO_SCRIPT             209
#define IDS_ASK_VERSION_ONE_SCRIPT    210
#define IDS_ASK_OLDER_SCRIPT          211
#define IDS_ASK_NEWER_SCRIPT          212
#define IDS_ERR_SCRIPT_FILE_MASK      213
#define IDS_ERR_CLEAR_SCRIPT          216
#define IDS_ERR_SCRIPT_DATE           217
#define IDS_ERR_TOO_MANY_ARGUMENTS    218
#define IDS_ERR_SCRIPT_MASK           220

// Task dialogs: tab labels, field labels and checks.
#define IDS_TAB_NAME_DIRS             224
#define IDS_TAB_INC_MASKS             225
#define IDS_TAB_EXC_MASKS             226
#define IDS_TAB_DATE_TIME             227
#define IDS_TAB_MISC_OPTIONS          228
#define IDS_LABEL_TASK_NAME           229
#define IDS_LABEL_TASK_ENABLED        230
#define IDS_LABEL_BASE_DIR1           231
#define IDS_LABEL_BASE_DIR2           232
#define IDS_LABEL_BROWSE1             233
#define IDS_LABEL_BROWSE2             234
#define IDS_LABEL_DIR_MASK            235
#define IDS_LABEL_FILE_MASK           236
#define IDS_LABEL_MASKS_LIST          237
#define IDS_LABEL_ADD_MASK            238
#define IDS_LABEL_DELETE_MASK         239
#define IDS_LABEL_DELETE_ALL          240
#define IDS_LABEL_START_DATE          241
#define IDS_LABEL_FINISH_DATE         242
#define IDS_LABEL_START_TIME          243
#define IDS_LABEL_FINISH_TIME         244
#define IDS_LABEL_UPDATE_MASK         256
#define IDS_ERR_MASKS_EMPTY           257
#define IDS_LIMIT_START_TITLE         258
#define IDS_LIMIT_FINISH_TITLE        259
#define IDS_ERR_DATE                  260
#define IDS_ERR_TIME                  261
#define IDS_ERR_LIMITS_ORDER          262
#define IDS_ERR_NO_TASK_NAME          263
#define IDS_ERR_DUPLICATE_TASK_NAME   264
#define IDS_FMT_EDIT_TASK_CAPTION     266
#define IDS_ERR_TOO_MANY_TASKS        268

// List lines.
#define IDS_LIST_NO_FILES             272
#define IDS_LIST_NO_DATA              273
#define IDS_LIST_TASK_DISABLED        274
#define IDS_LIST_BASE                 275
#define IDS_LIST_DATA_ERROR           277

// Runs, confirmations and information dialogs.
#define IDS_PROGRESS_CHECK_BASE       288
#define IDS_PROGRESS_CHECK_SUBDIR     289
#define IDS_PROGRESS_PREVIEWING       291
#define IDS_PROGRESS_RECONCILING      292
#define IDS_PROGRESS_CREATING_SUBDIR  293
#define IDS_PROGRESS_CANCEL_ACK       295
#define IDS_CAPTION_CONFIRM_UPDATE    296
#define IDS_CAPTION_CONFIRM_COPY      297
#define IDS_LABEL_COPY_FILE           298
#define IDS_LABEL_COPY_TO             299
#define IDS_PROGRESS_UPDATING         300
#define IDS_PROGRESS_COPYING          301
#define IDS_MSG_NOTHING_TO_DO         302
#define IDS_ATTR_ARCHIVE              303
#define IDS_ATTR_READ_ONLY            304
#define IDS_ATTR_HIDDEN               305
#define IDS_ATTR_SYSTEM               306

// Settings file keys and defaults.
#define IDS_KEY_SHOW_MAIN_WINDOW      320
#define IDS_KEY_MAIN_WND_SIZE         322
#define IDS_DEFAULT_MAIN_WND_SIZE     323
#define IDS_KEY_VERT_SEP_POS          324
#define IDS_KEY_CURR_FONT             325
#define IDS_KEY_FILE_LIST             326
#define IDS_DEFAULT_CURR_FONT         327
#define IDS_SECTION_DEFAULTS          328
#define IDS_KEY_LOG_VIEWER            332
#define IDS_KEY_WIN95_NO_WARN         333
#define IDS_KEY_WINNT_NO_WARN         334

// Drive space, run state, logging indicator, menu item texts.
#define IDS_SPACE_FREE_AT_START       336
#define IDS_SPACE_NEEDED              337
#define IDS_SPACE_WOULD_BE_USED       338
#define IDS_SPACE_ACTUALLY_USED       339
#define IDS_SPACE_LEFT                340
#define IDS_RUN_CANCELLED             341
#define IDS_RUN_ERROR                 342
#define IDS_RUN_NONE                  343
#define IDS_RUN_PREVIEWED             344
#define IDS_RUN_RECONCILED            345
#define IDS_LOGGING_OFF               346
#define IDS_LOGGING_ON                347
#define IDS_MENU_START_LOGGING        348
#define IDS_MENU_STOP_LOGGING         349
#define IDS_MENU_DISABLE_TASK         350
#define IDS_MENU_ENABLE_TASK          351

// Logging dialogs, start-up and file writing.
#define IDS_ERR_NO_LOG_VIEWER         352
#define IDS_ERR_NO_LOG_FILE           354
#define IDS_ERR_LOG_FILE_MISSING      355
#define IDS_ERR_LOG_TOO_BIG           356
#define IDS_ERR_LOG_VIEWER_MISSING    357
#define IDS_ERR_LOG_VIEWER_OPEN       358
#define IDS_ERR_SECOND_COPY           368
#define IDS_ERR_CANT_WRITE            369

// Name, directory and mask checks; drive space summary; mask list.
#define IDS_ERR_FILENAME_TOO_LONG     370
#define IDS_ERR_FILENAME_EMPTY        371
#define IDS_ERR_FILENAME_EIGHT        372
#define IDS_ERR_FILENAME_STOPS        373
#define IDS_ERR_FILENAME_FIRST_LONG   374
#define IDS_ERR_FILENAME_FIRST_EMPTY  375
#define IDS_ERR_FILENAME_SECOND_LONG  376
#define IDS_ERR_FILENAME_CHAR         377
#define IDS_ERR_DIR_MASK_CHAR         378
#define IDS_ERR_DIR_MASK_DRIVE        380
#define IDS_ERR_DIR_EMPTY             382
#define IDS_ERR_DIR_FORMAT            383
#define IDS_ERR_DIR_CHAR              384
#define IDS_SPACE_ENOUGH              389
#define IDS_SPACE_INSUFFICIENT        390
#define IDS_ERR_VERIFY                394
#define IDS_ERR_DIR_MASK_TOO_LONG     395
#define IDS_ASK_DELETE_ALL_MASKS      397
#define IDS_ERR_MASK_IN_LIST          398
#define IDS_ERR_MASK_UNCHANGED        399
#define IDS_ERR_NO_MASK_SELECTED      400

// Log file words.
#define IDS_LOG_MODE_PREVIEW          416
#define IDS_LOG_MODE_RECONCILE        417
#define IDS_ERR_BAD_LOG_FILE          418
#define IDS_LOG_SESSION               421
#define IDS_LOG_NO_SCRIPT             430

// Log forms of shown messages.
#define IDS_LOG_TOO_MANY_ARGUMENTS    432
#define IDS_LOG_ACCESS_DENIED         433
#define IDS_LOG_DRIVE_ACCESS          434
#define IDS_LOG_CREATE_DIR            435
#define IDS_LOG_NOT_READY             436
#define IDS_LOG_NO_DRIVE              437
#define IDS_LOG_SHARING               438
#define IDS_LOG_TOO_MANY_FILES        439
#define IDS_LOG_WRITE_PROTECTED       440
#define IDS_LOG_BAD_SCRIPT            441
#define IDS_LOG_NEWER_SCRIPT          442
#define IDS_LOG_NOTHING_TO_DO         443
#define IDS_LOG_OLDER_SCRIPT          444
#define IDS_LOG_SCRIPT_DATE           445
#define IDS_LOG_NO_SCRIPT_FILE        446
#define IDS_LOG_SCRIPT_FILE_MASK      447
#define IDS_LOG_NO_BASE_DIR           448

// ---------------------------------------------------------------------------
// Choosers and help engine (app/services/choosers, app/services/help).
// The template "CustomDirectory" (choosers.rc) uses the common dialog's own
// control ids from <dlgs.h>: stc1 to stc4, lst1, lst2, cmb1, cmb2, edt1,
// chx1 and pshHelp.
// ---------------------------------------------------------------------------

// Help engine texts (choosers.rc), in a string block of their own after the
// program's 1 to 448.
#define IDS_HELP_NO_FILE              464
#define IDS_HELP_NOT_HELP_FILE        465
#define IDS_HELP_NO_TOPIC             466
#define IDS_HELP_NO_INDEX             467
#define IDS_HELP_NO_ONHELP            468
// The help window's own controls and its search page.
#define IDS_HELP_CONTENTS_BUTTON      490
#define IDS_HELP_BACK_BUTTON          491
#define IDS_HELP_SEARCH_BUTTON        492
#define IDS_HELP_SEARCH_TITLE         493
#define IDS_HELP_SEARCH_NONE          494

// Texts after the help engine's: the statuses of links, names that differ
// only in case, a file against a directory, base directories that are
// missing or overlap, and the message that refuses overlapping ones.
#define IDS_SUBDIR_EXCLUDED_LINK      470
#define IDS_NAME_CASE_CLASH           471
#define IDS_FILE_DIR_IN_OTHER_TREE    472
#define IDS_SUBDIR_FILE_IN_OTHER_TREE 473
#define IDS_SUBDIR_NO_BASE_DIRS       474
#define IDS_SUBDIR_BASE_DIRS_OVERLAP  475
#define IDS_ERR_BASE_DIRS_OVERLAP     476

// The record of the last run: the status of a file changed in both trees,
// and the log's note that a pair had no record.
#define IDS_FILE_CHANGED_BOTH         480
#define IDS_LOG_NO_LAST_RUN           481

// Help contexts: the topics of DYADEX16.HLP that dialogs, menus and choosers
// open. Edit task opens HELPID_EDIT_TASK_NAME_DIRS + its page (0 to 4).
#define HELPID_DISPLAY_FONT           1021
#define HELPID_SET_LOG_FILE           1022
#define HELPID_SET_LOG_VIEWER         1023
#define HELPID_SELECT_DIRECTORY       1024
#define HELPID_OPEN_SCRIPT            1025
#define HELPID_SAVE_SCRIPT            1026
#define HELPID_SAVE_SCRIPT_AS         1027
#define HELPID_FILE_INFO              1121
#define HELPID_FILE_COUNTS            1122
#define HELPID_WINDOWS_WARNING        1123
#define HELPID_LOG_SETUP              1124
#define HELPID_LOG_VIEWER             1125
#define HELPID_LOG_ERROR              1126
#define HELPID_ADD_TASK               1128
#define HELPID_DELETE_TASK            1129
#define HELPID_EDIT_TASK_NAME_DIRS    1130
#define HELPID_EDIT_TASK_INC_MASKS    1131
#define HELPID_EDIT_TASK_EXC_MASKS    1132
#define HELPID_EDIT_TASK_DATE_TIME    1133
#define HELPID_EDIT_TASK_OPTIONS      1134
#define HELPID_CONFIRM_CREATE_SUBDIR  1135
#define HELPID_CONFIRM_UPDATE_FILE    1136
#define HELPID_SHOW_SPACE             1139
#define HELPID_SUBDIR_INFO            1140
#define HELPID_WHATS_NEW              1142

// ---------------------------------------------------------------------------
// Confirmation dialogs (confirm.rc, app/reconcile/confirm*). Control ids
// are unique within each dialog; the two dialogs use the same numbers.
// Yes is IDOK and Cancel IDCANCEL in both.
// ---------------------------------------------------------------------------

// "ConfirmUpdateFile"
#define IDC_CONFIRM_FILE_SOURCE_LABEL   501
#define IDC_CONFIRM_FILE_DEST_LABEL     502
#define IDC_CONFIRM_FILE_SOURCE_PATH    503
#define IDC_CONFIRM_FILE_DEST_PATH      504
#define IDC_CONFIRM_FILE_SOURCE_DETAILS 505
#define IDC_CONFIRM_FILE_DEST_DETAILS   506
#define IDC_CONFIRM_FILE_YES_TO_ALL     507
#define IDC_CONFIRM_FILE_NO             508
#define IDC_CONFIRM_FILE_HELP           509

// "ConfirmCreateSubDir"
#define IDC_CONFIRM_SUBDIR_PATH         501
#define IDC_CONFIRM_SUBDIR_NO           502
#define IDC_CONFIRM_SUBDIR_YES_TO_ALL   503
#define IDC_CONFIRM_SUBDIR_HELP         504

// ---------------------------------------------------------------------------
// Progress dialog "DoRec" (dorec.rc, app/reconcile/dorec). The three text
// lines are the progress lines of core/userinterface.h (402 to 404). The
// commands are the dialog's own, sent to itself and by the passes.
// ---------------------------------------------------------------------------

#define IDC_DOREC_TASK                  402
#define IDC_DOREC_DIRECTORY             403
#define IDC_DOREC_ACTION                404
#define IDC_DOREC_BAR                   405
#define IDC_DOREC_CANCEL_ACK            406

#define CMD_DOREC_START                 401
#define CMD_DOREC_END                   407
#define CMD_DOREC_ADD_BLOCKS            408
#define CMD_DOREC_STEP                  409

// ---------------------------------------------------------------------------
// Drive space statistics (showspace.rc, app/reconcile/showspace). OK is
// IDOK; Escape and the system menu end the dialog with IDCANCEL.
// ---------------------------------------------------------------------------

// "ShowSpace"
#define IDC_SPACE_LIST                  501
#define IDC_SPACE_SUMMARY               502
#define IDC_SPACE_CONTINUE              503
#define IDC_SPACE_STOP                  504
#define IDC_SPACE_HELP                  505

// The two marks of a drive's row, side by side: lacks space, everything fits.
#define IDB_SPACE_MARKS                 203

// ---------------------------------------------------------------------------
// Main menu "Dyadex", accelerators "Dyadex" and the frame's own commands
// (menus.rc, app/shell/commands). A menu item's help text is its id - 14.
// ---------------------------------------------------------------------------

#define IDM_RESET                       101
#define IDM_OPEN_SCRIPT                 102
#define IDM_SAVE_SCRIPT                 103
#define IDM_SAVE_SCRIPT_AS              104
#define IDM_EXIT                        105
#define IDM_RECENT_FIRST                106   // to 111, BuildRecentMenu's
#define IDM_RECENT_LAST                 111
#define IDM_SETUP_LOGGING               112
#define IDM_VIEW_LOG                    113
#define IDM_TOGGLE_LOGGING              114
#define IDM_ADD_TASK                    115
#define IDM_DELETE_TASK                 116
#define IDM_EDIT_TASK                   117
#define IDM_DISABLE_TASK                118
#define IDM_DEFAULTS                    119
#define IDM_FONT                        120
#define IDM_PREVIEW                     121
#define IDM_RECONCILE                   122
#define IDM_DRIVE_STATISTICS            123
#define IDM_FILE_COUNTS                 124
#define IDM_CASCADE                     125
#define IDM_TILE                        126
#define IDM_ARRANGE_ICONS               127
#define IDM_HELP_INDEX                  128
#define IDM_HELP_ON_HELP                129
#define IDM_ABOUT                       130
#define IDM_DIRECTORY_DATA              132   // task window popups
#define IDM_FILE_DATA                   133
#define CMD_SHOW_FRAME                  134   // parameter: the show state
#define CMD_CREATE_FIRST_TASK           135
#define CMD_SWITCH_LIST                 136   // F6
#define IDM_FIRST_TASK_WINDOW           137   // the MDI window list from here
#define CMD_COMMAND_LINE_RUN            1542  // parameter: the command line

// The frame's status bar: its child id (the MDI client is 1) and the
// messages it takes.
#define IDC_FRAME_STATUS_BAR            2
#define MSG_STATUS_MENU_HELP            1537
#define MSG_STATUS_TASK_MENU_HELP       1538
#define MSG_STATUS_SHOW_TEXT            1539
#define MSG_STATUS_CLEAR_TEXT           1540
#define MSG_STATUS_SHOW_LOGGING         1541

// Commands the frame sends to task windows.
#define CMD_TASK_CLEAR_LISTS            151
#define CMD_TASK_FILL_LISTS             152
#define CMD_TASK_REBUILD_LISTS          153   // after a font change
#define CMD_TASK_REFRESH                154   // caption and display
#define CMD_TASK_REPAINT_LISTS          155
#define CMD_TASK_REPAINT_FILES          156
#define CMD_TASK_SWITCH_FOCUS           157

// Menu-bar positions of the frame menu (one more while a task window is
// maximised: its system menu takes position 0).
#define MENU_POS_FILE                   0
#define MENU_POS_LOGGING                1
#define MENU_POS_SETUP                  2
#define MENU_POS_RECONCILE              3
#define MENU_POS_WINDOW                 4
#define MENU_POS_HELP                   5

// ---------------------------------------------------------------------------
// Lists of the task windows (lists.rc, app/shell/superlist, dirlist,
// filelist): the image strips, two rows each (focus, others).
// ---------------------------------------------------------------------------

#define IDB_DIR_IMAGES                  201
#define IDB_FILE_IMAGES                 202

// ---------------------------------------------------------------------------
// Directory bar and status bar (bars.rc, app/shell/dirbar, statusbar). The
// popup menus "DirBarPopupMenu" and "LogStatusBarPopupMenu" are named.
// ---------------------------------------------------------------------------

// The edit button between the directory boxes: raised, and pressed.
#define IDB_EDIT_BUTTON_UP              207
#define IDB_EDIT_BUTTON_DOWN            208

// ---------------------------------------------------------------------------
// Logging dialogs (logdialogs.rc, app/log/logsetup, logviewer, logerror,
// querylogfile). OK is IDOK and Cancel IDCANCEL where the dialog has them.
// ---------------------------------------------------------------------------

// "LogSetup"
#define IDC_LOGSETUP_APPEND             201
#define IDC_LOGSETUP_ERASE              202
#define IDC_LOGSETUP_FILE               203
#define IDC_LOGSETUP_BROWSE             204
#define IDC_LOGSETUP_LOGGING_ON         205
#define IDC_LOGSETUP_HELP               206

// "LogViewer"
#define IDC_LOGVIEWER_VIEWER            211
#define IDC_LOGVIEWER_BROWSE_VIEWER     212
#define IDC_LOGVIEWER_STORE             213
#define IDC_LOGVIEWER_FILE              214
#define IDC_LOGVIEWER_BROWSE_FILE       215
#define IDC_LOGVIEWER_VIEW              216
#define IDC_LOGVIEWER_HELP              217

// "QueryLogFile"
#define IDC_QUERYLOG_PATH               221
#define IDC_QUERYLOG_LOGGING_OFF        222
#define IDC_QUERYLOG_OVERWRITE          223
#define IDC_QUERYLOG_NEW_FILE           224
#define IDC_QUERYLOG_HELP               225

// "LogError"
#define IDC_LOGERROR_PATH               231
#define IDC_LOGERROR_CONTINUE           232
#define IDC_LOGERROR_NEW_FILE           233
#define IDC_LOGERROR_STOP               234
#define IDC_LOGERROR_HELP               235

// ---------------------------------------------------------------------------
// Frame window and start-up (frame.rc, app/shell/frame, app/shell/startup):
// the program's icons and the task windows' cursor, the about box's banner,
// and the controls of "Windows95", "WindowsNT" and "AboutDyadex".
// ---------------------------------------------------------------------------

#define IDI_FRAME                       101
#define IDI_TASK                        102
#define IDCUR_TASK                      101
#define IDB_ABOUT_BANNER                204   // 600 x 100 pixels

#define IDC_ABOUT_TITLE                 951
#define IDC_ABOUT_DISCLAIMER            952
#define IDC_ABOUT_VERSION               953
#define IDC_WARNING_NO_MORE             982   // "Windows95" only
#define IDC_WARNING_HELP                983

// ---------------------------------------------------------------------------
// Task dialogs (taskedit.rc, app/taskedit). OK is IDOK and Cancel IDCANCEL.
// ---------------------------------------------------------------------------

// "EditTask": the frame of the pages, the buttons common to all pages, the
// off-dialog radio buttons of Alt+1 to Alt+5 and the task names list.
#define IDC_EDIT_FRAME                  921
#define IDC_EDIT_NAME_LABEL             922
#define IDC_EDIT_NAME                   923
#define IDC_EDIT_ENABLED_LABEL          924
#define IDC_EDIT_ENABLED                925
#define IDC_EDIT_LINE                   926
#define IDC_EDIT_DIR1_LABEL             927
#define IDC_EDIT_DIR2_LABEL             928
#define IDC_EDIT_DIR1                   929
#define IDC_EDIT_DIR2                   930
#define IDC_EDIT_BROWSE1                931
#define IDC_EDIT_BROWSE2                932
#define IDC_EDIT_DIR_MASK_LABEL         933
#define IDC_EDIT_DIR_MASK               934
#define IDC_EDIT_FILE_MASK_LABEL        935
#define IDC_EDIT_FILE_MASK              936
#define IDC_EDIT_MASKS_LABEL            937
#define IDC_EDIT_MASKS                  938
#define IDC_EDIT_ADD_MASK               939
#define IDC_EDIT_DELETE_MASK            940
#define IDC_EDIT_DELETE_ALL             941
#define IDC_EDIT_START_DATE_LABEL       942
#define IDC_EDIT_FINISH_DATE_LABEL      943
#define IDC_EDIT_START_TIME_LABEL       944
#define IDC_EDIT_FINISH_TIME_LABEL      945
#define IDC_EDIT_START_DATE             946
#define IDC_EDIT_FINISH_DATE            947
#define IDC_EDIT_START_TIME             948
#define IDC_EDIT_FINISH_TIME            949
#define IDC_EDIT_OPTIONS_LINE1          950
#define IDC_EDIT_OPTIONS_LINE2          951
#define IDC_EDIT_OPTIONS_LINE3          952
#define IDC_EDIT_FIRST_OPTION           953   // option i is 953 + i, to 963
#define IDC_EDIT_LAST_OPTION            963
#define IDC_EDIT_HELP                   964
#define IDC_EDIT_FIRST_PAGE_KEY         965   // page n is 965 + n, to 969
#define IDC_EDIT_LAST_PAGE_KEY          969
#define IDC_EDIT_TASK_NAMES             970
#define IDC_EDIT_REMEMBER_LAST_RUN      990   // on the options page

// The five tab icons side by side, two rows (current tab, others).
#define IDB_TAB_ICONS                   206

// "AddTask"
#define IDC_ADD_NAME                    920
#define IDC_ADD_FROM_DEFAULTS           921
#define IDC_ADD_FROM_TASK               922
#define IDC_ADD_TASKS                   923
#define IDC_ADD_HELP                    924

// "DeleteTask"
#define IDC_DELETE_TASKS                911
#define IDC_DELETE_HELP                 912

// ---------------------------------------------------------------------------
// Information dialogs (infodlgs.rc, app/shell/fileinfo, subdirinfo,
// filecounts). Lines of tree t (1 or 2) are the first id of their kind
// - 1 + t. OK is IDOK.
// ---------------------------------------------------------------------------

// "FileInfo"
#define IDC_FILEINFO_PATH1              601
#define IDC_FILEINFO_PATH2              602
#define IDC_FILEINFO_DETAILS1           603
#define IDC_FILEINFO_DETAILS2           604
#define IDC_FILEINFO_ATTR1              605
#define IDC_FILEINFO_ATTR2              606
#define IDC_FILEINFO_STATUS             607
#define IDC_FILEINFO_HELP               608

// "SubDirInfo"
#define IDC_SUBDIRINFO_PATH1            621
#define IDC_SUBDIRINFO_PATH2            622
#define IDC_SUBDIRINFO_DATE1            623
#define IDC_SUBDIRINFO_DATE2            624
#define IDC_SUBDIRINFO_ATTR1            625
#define IDC_SUBDIRINFO_ATTR2            626
#define IDC_SUBDIRINFO_STATUS1          627
#define IDC_SUBDIRINFO_STATUS2          628
#define IDC_SUBDIRINFO_HELP             629

// "FileCounts": counter k of a column is its first id + k.
#define IDC_COUNTS_SUBDIR               551   // to 556
#define IDC_COUNTS_TASK                 557   // to 562
#define IDC_COUNTS_ALL                  563   // to 568
#define IDC_COUNTS_FIRST_LABEL          569   // to 574
#define IDC_COUNTS_RUN_STATE            575
#define IDC_COUNTS_HELP                 576

// The marks beside the last five rows, one row of five.
#define IDB_COUNT_MARKS                 205
