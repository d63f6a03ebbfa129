// Resource ids of the setup program, in sections by kind. Each id is
// written once here; code and the .rc files use the names.
#pragma once

// ---------------------------------------------------------------------------
// Icons: the class icon by name ("Setup"), the application's picture that
// the display window draws by number.
// ---------------------------------------------------------------------------
#define IDI_SETUP_APP                 102

// ---------------------------------------------------------------------------
// String table.
// ---------------------------------------------------------------------------
#define IDS_ONE_INSTANCE              1
#define IDS_WARN_WIN95                2
#define IDS_WARN_WINNT                3

// Drive errors.
#define IDS_TOO_MANY_FILES            16
#define IDS_NO_DRIVE                  17
#define IDS_WRITE_PROTECTED           18
#define IDS_NO_DISK                   19
#define IDS_DRIVE_UNREADABLE          20
#define IDS_FILE_IN_USE               21
#define IDS_CANNOT_MAKE_DIR           22
#define IDS_ACCESS_DENIED             23
#define IDS_DRIVE_ERROR               24

// Key names of "Setup.inf".
#define IDS_KEY_VERSION               43
#define IDS_KEY_APP_NAME              44
#define IDS_KEY_APP_HELP              45
#define IDS_KEY_APP_DEFAULT_FILE      46
#define IDS_KEY_APP_EXEC              48
#define IDS_KEY_DEST_DIR              49
#define IDS_KEY_NUM_FILES             50
#define IDS_KEY_FILE                  51
#define IDS_SYSTEM_FLAG               52
#define IDS_KEY_PM_OPTION             54
#define IDS_KEY_GROUP_NAME            55
#define IDS_KEY_GROUP_FILE            56
#define IDS_KEY_GROUP_CAPTION         57
#define IDS_KEY_ASSOC                 61
#define IDS_KEY_CHECKSUM              63

// The Init page's findings.
#define IDS_INF_UNREADABLE_FILE       64
#define IDS_INF_CORRUPTED_FILE        65
#define IDS_INF_MISSING               66
#define IDS_INF_FAULTY                67
#define IDS_INF_WRONG_VERSION         69

// Space and directories.
#define IDS_DEST_DRIVE_MISSING        80
#define IDS_SOURCE_MISSING            82
#define IDS_SPACE_CHECKED             83
#define IDS_SPACE_ENOUGH              84
#define IDS_SPACE_SHORT               85
#define IDS_DEST_EXISTS               87
#define IDS_DEST_CREATE               88
#define IDS_DEST_CREATE_FAILED        89

// Program Manager and the association.
#define IDS_NO_PROGMAN                91
#define IDS_ASSOC_FAILED              92

// Expansion errors: the message of error e (-1 to -8) is 95 - e.
#define IDS_EXPAND_ERROR_BASE         95
#define IDS_EXPAND_BAD_IN_HANDLE      96
#define IDS_EXPAND_BAD_OUT_HANDLE     97
#define IDS_EXPAND_READ               98
#define IDS_EXPAND_WRITE              99
#define IDS_EXPAND_MEMORY             100
#define IDS_EXPAND_GLOBAL_LOCK        101
#define IDS_EXPAND_BAD_VALUE          102
#define IDS_EXPAND_UNKNOWN_ALG        103

// Outcomes of a system file.
#define IDS_SYSTEM_FILE_IN_USE        104
#define IDS_SYSTEM_SOURCE_UNREADABLE  105
#define IDS_SYSTEM_FILE_NOT_UPDATED   106
#define IDS_SYSTEM_FILE_DIFFERENT     107

// Texts the program shows without a number of their own in the design.
#define IDS_SETUP_CAPTION             240
#define IDS_PROGMAN_CAPTION           241
#define IDS_DISPLAY_TITLE             242
#define IDS_ELLIPSIS                  243
#define IDS_BUTTON_YES                244
#define IDS_BUTTON_NO                 245
#define IDS_SIZE_ZERO                 246
#define IDS_SIZE_BYTES                247
#define IDS_SIZE_KB                   248
#define IDS_SIZE_MB                   249
#define IDS_SIZE_MB_ONLY              250
#define IDS_SIZE_GB                   251
#define IDS_PERCENT                   252
#define IDS_BUTTON_GO_ON              253
#define IDS_CHOOSER_TITLE             254
#define IDS_HELP_NOT_READ             255

// ---------------------------------------------------------------------------
// Controls of the pages. Every page's buttons: Go on 1 (IDOK), Exit Setup 2
// (IDCANCEL), Go back 3.
// ---------------------------------------------------------------------------
#define IDC_GO_BACK                   3

#define IDC_WINVER_TEXT               122
#define IDC_INIT_TEXT                 133
#define IDC_INIT_FAILED               134
#define IDC_SOURCE_DIR                141
#define IDC_DEST_DIR                  142
#define IDC_BROWSE_SOURCE             143
#define IDC_BROWSE_DEST               144
#define IDC_MAKEDIR_TEXT              153
#define IDC_SPACE_TITLE               161
#define IDC_SPACE_FREE                165
#define IDC_SPACE_NEEDED              166
#define IDC_SPACE_VERDICT             167
#define IDC_COPY_TEXT                 174
#define IDC_COPY_FILE                 175
#define IDC_PM_NONE                   181
#define IDC_PM_EXISTING               182
#define IDC_PM_NEW                    183
#define IDC_GROUP_LIST                193
#define IDC_GROUP_NAME                201
#define IDC_GROUP_FILE                202
#define IDC_ASSOC_TEXT                221
#define IDC_WHATS_NEW                 231

// "WhatsNew": a help topic shown by the setup program itself
#define IDC_WHATSNEW_TEXT             232
