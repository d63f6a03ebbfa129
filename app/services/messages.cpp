#include "services/messages.h"

#include <cstring>

#include "core/eventlog.h"
#include "core/userinterface.h"
#include "resources/resource.h"
#include "services/filesystem.h"
#include "services/messagetext.h"
#include "services/namecase.h"
#include "services/textcopy.h"

namespace {

const char MessageCaption[] = "Dyadex";

// A message text with a path in it: paths here are up to MAX_PATH long, so
// the copies of the two texts and the filled message have room for them.
constexpr std::size_t ArgumentSize = MAX_PATH;
constexpr std::size_t MessageSize = MaxTextLength + 1 + 2 * MAX_PATH;

}  // namespace

void LoadTextList(int number, char* dest, std::size_t destSize, bool upper) {
  if (dest == nullptr || destSize == 0) return;
  if (destSize == 1) {
    dest[0] = '\0';
    return;
  }
  // The separator is the last character of the whole text, even when only
  // part of it fits the destination.
  const char* text = LoadText(number);
  const std::size_t length = std::strlen(text);
  const char separator = length > 0 ? text[length - 1] : '\0';
  // Room is kept for the zero that ends the last item and the empty item.
  std::size_t n = 0;
  while (n < length && n + 2 < destSize) {
    dest[n] = text[n];
    ++n;
  }
  dest[n] = '\0';
  dest[n + 1] = '\0';
  if (upper) UpperCaseText(dest);
  if (separator == '\0') return;
  for (std::size_t i = 0; i < n; ++i) {
    if (dest[i] == separator) dest[i] = '\0';
  }
}

void FillMessageText(char* dest, std::size_t destSize, const char* format,
                     const char* text1, const char* text2) {
  if (dest == nullptr || destSize == 0) return;
  const char* fills[2] = {text1 != nullptr ? text1 : "",
                          text2 != nullptr ? text2 : ""};
  int filled = 0;
  std::size_t n = 0;
  auto put = [&](char c) {
    if (n + 1 < destSize) dest[n++] = c;
  };
  for (const char* p = format != nullptr ? format : ""; *p != '\0'; ++p) {
    if (p[0] == '%' && p[1] == 's') {
      // A third placeholder has nothing to take; it stays empty.
      if (filled < 2) {
        for (const char* f = fills[filled]; *f != '\0'; ++f) put(*f);
      }
      ++filled;
      ++p;
    } else if (p[0] == '%' && p[1] == '%') {
      put('%');
      ++p;
    } else {
      put(*p);
    }
  }
  dest[n] = '\0';
}

int ShowMessageBox(HWND owner, int number, const char* text1,
                   const char* text2, unsigned flags, UINT style) {
  char first[ArgumentSize];
  char second[ArgumentSize];
  CopyCut(first, sizeof first, text1);
  CopyCut(second, sizeof second, text2);
  if (flags & MessageShortenText1) ShortenForOwner(owner, first);
  if (flags & MessageShortenText2) ShortenForOwner(owner, second);
  if (flags & MessageUpperText1) UpperCaseText(first);
  if (flags & MessageUpperText2) UpperCaseText(second);

  char message[MessageSize];
  FillMessageText(message, sizeof message, LoadText(number), first, second);
  const int button =
      GetUserInterface().ShowMessage(owner, message, MessageCaption, style);

  // The one place where shown messages reach the log.
  // Every shown message is offered to the log, with the texts as shown.
  OfferLogEvent(owner, EventMessage, number, LogArg(first), LogArg(second));
  return button;
}

namespace {

struct DriveErrorRow {
  int message;
  bool retry;  // the user can cure it: Retry and Cancel
};

// The message for an extended error; message 0 means nothing is shown.
DriveErrorRow DriveErrorMessage(std::uint16_t error) {
  switch (error) {
    case 2:   // file not found
    case 3:   // path not found
    case 18:  // no more files
      return {0, false};
    case 4:
      return {IDS_ERR_TOO_MANY_FILES, false};
    case 5:
      return {IDS_ERR_ACCESS_DENIED, false};
    case 15:
      return {IDS_ERR_NO_DRIVE, false};
    case 19:
      return {IDS_ERR_WRITE_PROTECTED, true};
    case 21:
      return {IDS_ERR_NOT_READY, true};
    case 23:  // data error (CRC)
    case 25:  // seek error
    case 26:  // media not recognised
    case 27:  // sector not found
    case 29:  // write fault
    case 30:  // read fault
    case 31:  // general failure
    case 83:  // fail on critical error
      return {IDS_ERR_DRIVE_ACCESS, true};
    case 32:
      return {IDS_ERR_SHARING, false};
    case 82:
      return {IDS_ERR_CREATE_DIR, false};
    default:
      return {IDS_ERR_DRIVE_OTHER, false};
  }
}

}  // namespace

DriveErrorResult ReportDriveError(HWND owner, const char* path) {
  const std::uint16_t error = GetExtendedError();
  if (error == 0) return {ResultOk, 0};
  const DriveErrorRow row = DriveErrorMessage(error);
  if (row.message == 0) return {ResultOk, 0};

  if (path == nullptr) path = "";
  // The messages add the colon after the drive letter themselves.
  char drive[2] = {path[0], '\0'};
  UpperCaseText(drive);

  const char* text1 = drive;
  const char* text2 = nullptr;
  char file[ArgumentSize];
  char directory[ArgumentSize];
  switch (row.message) {
    case IDS_ERR_TOO_MANY_FILES:
      text1 = nullptr;
      break;
    case IDS_ERR_ACCESS_DENIED: {
      // The file is the last component, the directory what comes before it.
      const char* slash = std::strrchr(path, '\\');
      if (slash == nullptr) {
        CopyCut(file, sizeof file, path);
        directory[0] = '\0';
      } else {
        CopyCut(file, sizeof file, slash + 1);
        const std::size_t length = static_cast<std::size_t>(slash - path);
        CopyCut(directory, length + 1 < sizeof directory ? length + 1
                                                         : sizeof directory,
                path);
      }
      text1 = file;
      text2 = directory;
      break;
    }
    case IDS_ERR_SHARING:
    case IDS_ERR_CREATE_DIR:
      text1 = path;
      break;
    default:
      break;
  }

  const UINT style =
      MB_ICONINFORMATION | (row.retry ? MB_RETRYCANCEL : MB_OK);
  const int button = ShowMessageBox(owner, row.message, text1, text2, 0, style);
  if (row.retry && button == IDRETRY) return {ResultRetry, error};
  return {ResultDriveError, error};
}
