#include "reconcile/confirmupdatefile.h"

#include <charconv>
#include <cstdio>
#include <cstring>

#include "core/tasks.h"
#include "reconcile/confirm.h"
#include "resources/resource.h"
#include "scan/filerecords.h"
#include "scan/recordcodes.h"
#include "scan/subdirs.h"
#include "services/datetime.h"
#include "services/dialogs.h"
#include "services/help.h"
#include "services/messages.h"
#include "services/paths.h"

namespace {

constexpr char kTemplate[] = "ConfirmUpdateFile";

// What the dialog works on; kept in the window's DWLP_USER.
struct ConfirmUpdateFileData {
  TaskRecord* Task;
  SubDirRecord* SubDir;
  FileRecord* File;
  const char* HelpFile;
};

void ShowSidePath(HWND dialog, int id, const ConfirmUpdateFileData* data,
                  int side) {
  char path[MAX_PATH];
  // A path that does not fit stays empty: such a file has an error and is
  // never asked about.
  JoinPath(path, sizeof path, TaskBaseDir(data->Task, side),
           data->SubDir->FullPath[side], FileFullName(data->File, side));
  ShowShortenedPath(dialog, id, path);
}

void OnInit(HWND dialog, ConfirmUpdateFileData* data) {
  SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(data));
  CentreDialog(dialog);
  const bool copy = IsNewCopy(data->File);
  SetWindowTextA(dialog, LoadText(copy ? IDS_CAPTION_CONFIRM_COPY
                                       : IDS_CAPTION_CONFIRM_UPDATE));
  if (copy) {
    SetDlgItemTextA(dialog, IDC_CONFIRM_FILE_SOURCE_LABEL,
                    LoadText(IDS_LABEL_COPY_FILE));
    SetDlgItemTextA(dialog, IDC_CONFIRM_FILE_DEST_LABEL,
                    LoadText(IDS_LABEL_COPY_TO));
  }
  const int source = SourceSide(data->File);
  ShowSidePath(dialog, IDC_CONFIRM_FILE_SOURCE_PATH, data, source);
  ShowSidePath(dialog, IDC_CONFIRM_FILE_DEST_PATH, data, 1 - source);
  ShowFileDetails(dialog, data->File);
  // No is the default answer, so Enter must not say Yes.
  SetFocus(GetDlgItem(dialog, IDC_CONFIRM_FILE_NO));
}

INT_PTR CALLBACK CONFIRMUPDATEFILEDLGPROC(HWND dialog, UINT message,
                                          WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      OnInit(dialog, reinterpret_cast<ConfirmUpdateFileData*>(lParam));
      return FALSE;  // focus set on No
    case WM_COMMAND: {
      const auto* data = reinterpret_cast<const ConfirmUpdateFileData*>(
          GetWindowLongPtrA(dialog, DWLP_USER));
      switch (LOWORD(wParam)) {
        case IDOK: EndDialog(dialog, ResultYes); return TRUE;
        case IDC_CONFIRM_FILE_YES_TO_ALL:
          EndDialog(dialog, ResultYesToAll);
          return TRUE;
        case IDC_CONFIRM_FILE_NO: EndDialog(dialog, ResultNo); return TRUE;
        // Escape and the system menu's Close arrive as IDCANCEL.
        case IDCANCEL: EndDialog(dialog, ResultCancel); return TRUE;
        case IDC_CONFIRM_FILE_HELP:
          if (data != nullptr) {
            ShowHelp(dialog, data->HelpFile, HelpCommand::Context,
                     HELPID_CONFIRM_UPDATE_FILE);
          }
          return TRUE;
      }
      return FALSE;
    }
  }
  return FALSE;
}

}  // namespace

Result RunConfirmUpdateFileDialog(HWND owner, TaskRecord* task,
                                  SubDirRecord* subDir, FileRecord* file,
                                  const char* helpFile) {
  if (task == nullptr || subDir == nullptr || file == nullptr) {
    return ResultCancel;
  }
  ConfirmUpdateFileData data{task, subDir, file, helpFile};
  const INT_PTR answer = DialogBoxParamA(
      GetModuleHandleA(nullptr), kTemplate, owner, CONFIRMUPDATEFILEDLGPROC,
      reinterpret_cast<LPARAM>(&data));
  // A dialog that could not be shown gives no consent.
  if (answer <= 0) return ResultCancel;
  return static_cast<Result>(answer);
}

void FormatFileDetails(char* dest, std::size_t destSize, std::uint64_t size,
                       PackedDateTime time) {
  if (dest == nullptr || destSize == 0) return;
  dest[0] = '\0';

  // The table's form holds a 32-bit size; the true size goes in as text in
  // place of that field.
  static constexpr char kSizeField[] = "%ld";
  const char* form = LoadText(IDS_FMT_FILE_DETAILS);
  const char* field = std::strstr(form, kSizeField);
  if (field == nullptr) return;
  char format[128];
  const int written = std::snprintf(
      format, sizeof format, "%.*s%%s%s", static_cast<int>(field - form), form,
      field + sizeof kSizeField - 1);
  if (written < 0 || static_cast<std::size_t>(written) >= sizeof format) {
    return;
  }

  char number[24];
  const auto converted =
      std::to_chars(number, number + sizeof number - 1, size);
  *converted.ptr = '\0';

  DateRecord date;
  TimeRecord clock;
  UnpackDate(time, &date);
  UnpackTime(time, &clock);
  std::snprintf(dest, destSize, format, number, date.Day,
                MonthName(date.Month), date.Year,
                clock.Hours, clock.Minutes, clock.Seconds);
}

void ShowFileDetails(HWND dialog, const FileRecord* file) {
  char line[128];
  const int source = SourceSide(file);
  FormatFileDetails(line, sizeof line, file->FileSize[source],
                    file->FileTime[source]);
  SetDlgItemTextA(dialog, IDC_CONFIRM_FILE_SOURCE_DETAILS, line);
  line[0] = '\0';
  // A copy has no destination yet.
  if (!IsNewCopy(file)) {
    FormatFileDetails(line, sizeof line, file->FileSize[1 - source],
                      file->FileTime[1 - source]);
  }
  SetDlgItemTextA(dialog, IDC_CONFIRM_FILE_DEST_DETAILS, line);
}
