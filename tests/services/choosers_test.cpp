// The choosers, met as the user meets them: the real common dialogs, worked
// by the autopilot.
#include "services/choosers.h"

#include <dlgs.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "resources/resource.h"
#include "services/help.h"
#include "services/messages.h"
#include "support/autopilot.h"
#include "support/message_responder.h"
#include "support/trees.h"

namespace {

// Registered under one name for the whole process, so the class and the window creation in
// MakeOwner must use the same constant.
constexpr char kOwnerClass[] = "DyadexChooserTestOwner";

// A window that owns the choosers and answers their help request as every
// window of the program does.
LRESULT CALLBACK OwnerProc(HWND window, UINT message, WPARAM wParam,
                           LPARAM lParam) {
  // The user data is null while CreateWindowExA is still sending its creation messages, because
  // MakeOwner stores the pointer only afterwards. Those messages fall through to DefWindowProcA.
  const auto* helpFile = reinterpret_cast<const std::string*>(
      GetWindowLongPtrA(window, GWLP_USERDATA));
  // A true result means the message was the help request and has been dealt with, so it must not
  // reach the default procedure as well.
  if (helpFile != nullptr &&
      AnswerChooserHelp(window, message, wParam, helpFile->c_str())) {
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// The window keeps the pointer and not a copy, so the string must outlive the window. The fixture
// passes the address of its own member for that reason.
HWND MakeOwner(const std::string* helpFile) {
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = OwnerProc;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = kOwnerClass;
  // The result is not looked at: from the second test on, the class already exists, registration
  // fails, and the earlier registration serves the new window.
  RegisterClassA(&windowClass);
  // The window is created without WS_VISIBLE and is not shown; it only has to exist as the
  // dialogs' owner and receive their messages.
  HWND owner = CreateWindowExA(0, kOwnerClass, "Owner", WS_OVERLAPPEDWINDOW,
                               0, 0, 200, 100, nullptr, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
  if (owner != nullptr) {
    SetWindowLongPtrA(owner, GWLP_USERDATA,
                      reinterpret_cast<LONG_PTR>(helpFile));
  }
  return owner;
}

// Gives an empty string for a null window, so a help window that did not open shows up as a failed
// comparison. Text beyond 255 characters is cut off.
std::string TextOf(HWND window) {
  char text[256] = "";
  if (window != nullptr) GetWindowTextA(window, text, sizeof text);
  return text;
}

// Compares without regard to case, as Windows does for file names, because a dialog may hand back
// a path in another case than the one it was given.
bool SameText(const std::string& a, const std::string& b) {
  return a.size() == b.size() && _stricmp(a.c_str(), b.c_str()) == 0;
}

// True when every component after the drive is a valid 8.3 name.
bool IsShortForm(const std::string& path) {
  // Starting at the first backslash leaves the drive out. For "Z:\" the backslash is the last
  // character, so the loop does not run and a root counts as short.
  std::size_t at = path.find('\\');
  while (at != std::string::npos && at + 1 < path.size()) {
    std::size_t end = path.find('\\', at + 1);
    // The last component has no backslash after it, so it runs to the end of the string; the loop
    // then ends because at becomes npos.
    std::string name = path.substr(at + 1, end == std::string::npos
                                               ? std::string::npos
                                               : end - at - 1);
    std::size_t dot = name.find('.');
    // With no dot, the count is npos and the whole name becomes the base.
    std::string base = name.substr(0, dot);
    std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
    // The extension starts after the first dot, so a second dot ends up inside it. For "a.b.c" the
    // extension is "b.c", which passes the length test and is refused only by the search for
    // another dot.
    if (base.empty() || base.size() > 8 || ext.size() > 3 ||
        ext.find('.') != std::string::npos ||
        name.find(' ') != std::string::npos) {
      return false;
    }
    at = end;
  }
  return true;
}

// Gives each test a scratch directory, a small help file and an owner window. The dialogs are
// modal, so a test queues its Autopilot steps first and then makes the call that blocks until
// those steps have closed the dialog.
class Choosers : public testing::Test {
 protected:
  void SetUp() override {
    SKIP_WITHOUT_WINDOWS();
    ASSERT_TRUE(scratch_.Ok()) << scratch_.Error();
    helpFile_ = scratch_.Path("TEST.HLP");
    // HelpButtonOpensTheCallersTopic looks up the help context of each chooser in this text, so a
    // chooser added to that test needs a topic here too.
    ASSERT_TRUE(WriteFileText(helpFile_,
                              "DYADEX HELP 1\n"
                              "@1021 Font topic\nAbout fonts.\n"
                              "@1022 Log file topic\nAbout log files.\n"
                              "@1024 Directory topic\nAbout directories.\n"
                              "@1025 Open topic\nAbout opening.\n"
                              "@1026 Save topic\nAbout saving.\n"));
    owner_ = MakeOwner(&helpFile_);
    ASSERT_NE(owner_, nullptr);
    // Recorded last, so an earlier failed assertion leaves startDir_ empty, and TearDown, which
    // GoogleTest still runs, then skips restoring it.
    GetCurrentDirectoryA(sizeof startDir_, startDir_);
  }
  void TearDown() override {
    // A test may leave the help window open, as the last one here does; closing it keeps its
    // caption from being read by the next test.
    ShowHelp(nullptr, helpFile_.c_str(), HelpCommand::Quit, 0);
    // The window goes while helpFile_ is still alive, since its user data points there.
    if (owner_ != nullptr) DestroyWindow(owner_);
    // The file dialogs make the directory they show the current one, which
    // would keep the scratch directory from being removed.
    if (startDir_[0] != '\0') SetCurrentDirectoryA(startDir_);
  }

  // Destroyed after TearDown has run, when the current directory is no longer inside it.
  ScratchDir scratch_;
  // The owner window holds this member's address, so the path may change but the object must stay
  // where it is.
  std::string helpFile_;
  HWND owner_ = nullptr;
  char startDir_[MAX_PATH] = "";
  // Tests that ask for help check that its list of messages stays empty, meaning that help was
  // answered without a complaint to the user.
  MessageResponder responder_;
};

// One chooser as its callers open it, on a text buffer.
struct ChooserCase {
  const char* name;
  // The value ChooserHelpContext must hold while the dialog is open; it is 0 again once the dialog
  // has closed.
  std::uint16_t helpContext;
  // The caption the user sees; "" for the platform's own.
  std::string caption;
  // Hides the different parameter lists of the choosers, so that one loop can run the same check
  // on all of them.
  std::function<Result(HWND owner, const std::string& dir, char* buffer,
                       std::size_t size)>
      open;
};

// Built on each call and not as a constant, because the captions come from LoadText at run time.
std::vector<ChooserCase> FileAndDirectoryChoosers() {
  return {
      {"OpenScript", HELPID_OPEN_SCRIPT, LoadText(IDS_TITLE_OPEN_SCRIPT),
       [](HWND owner, const std::string& dir, char* buffer, std::size_t size) {
         return ChooseOpenFile(owner, IDS_FILTER_SCRIPT, IDS_TITLE_OPEN_SCRIPT,
                               dir.c_str(), buffer, size, true,
                               HELPID_OPEN_SCRIPT);
       }},
      {"LogFile", HELPID_SET_LOG_FILE, LoadText(IDS_TITLE_LOG_FILE),
       [](HWND owner, const std::string& dir, char* buffer, std::size_t size) {
         // The false lets the user name a path that is not there yet; opening a script passes true
         // in the same place.
         return ChooseOpenFile(owner, IDS_FILTER_LOG, IDS_TITLE_LOG_FILE,
                               dir.c_str(), buffer, size, false,
                               HELPID_SET_LOG_FILE);
       }},
      {"SaveScript", HELPID_SAVE_SCRIPT, LoadText(IDS_TITLE_SAVE_SCRIPT),
       [](HWND owner, const std::string& dir, char* buffer, std::size_t size) {
         return ChooseSaveFile(owner, IDS_FILTER_SCRIPT, IDS_TITLE_SAVE_SCRIPT,
                               dir.c_str(), buffer, size, HELPID_SAVE_SCRIPT);
       }},
      {"Directory", HELPID_SELECT_DIRECTORY, "Select directory",
       [](HWND owner, const std::string& dir, char* buffer, std::size_t size) {
         return ChooseDirectory(GetModuleHandleA(nullptr), owner, dir.c_str(),
                                buffer, size, HELPID_SELECT_DIRECTORY);
       }},
  };
}

// Covers the bytes after the terminator as well as the string, so a chooser that uses the caller's
// buffer as scratch space fails even when the visible text is put back.
TEST_F(Choosers, CancelLeavesTheBufferAsItWas) {
  for (const ChooserCase& chooser : FileAndDirectoryChoosers()) {
    SCOPED_TRACE(chooser.name);
    Autopilot pilot;
    SeenWindow seen;
    // The context is checked from inside the dialog's run, the only time it is set; the Cancel
    // that follows lets the blocked call below return.
    pilot.Expect(chooser.caption).Do([&](HWND) {
      EXPECT_EQ(ChooserHelpContext, chooser.helpContext);
    }).Cancel();
    char buffer[MAX_PATH];
    // Filled before the string is copied in, so every byte has a known value for the comparison at
    // the end.
    std::memset(buffer, '#', sizeof buffer);
    std::strcpy(buffer, "z:\\keep\\me.dyx");
    char before[sizeof buffer];
    std::memcpy(before, buffer, sizeof buffer);

    EXPECT_EQ(chooser.open(owner_, scratch_.Path(), buffer, sizeof buffer),
              ResultCancel);
    EXPECT_TRUE(pilot.Done());
    EXPECT_EQ(std::memcmp(buffer, before, sizeof buffer), 0);
    // A context left set would make AnswerChooserHelp go on answering requests after the dialog is
    // gone.
    EXPECT_EQ(ChooserHelpContext, 0);
  }
}

TEST_F(Choosers, CancelledFontChooserLeavesTheFontAsItWas) {
  Autopilot pilot;
  pilot.Expect().Do([&](HWND) {
    EXPECT_EQ(ChooserHelpContext, HELPID_DISPLAY_FONT);
  }).Cancel();
  LOGFONTA font{};
  font.lfHeight = -13;
  font.lfWeight = FW_BOLD;
  std::strcpy(font.lfFaceName, "MS Sans Serif");
  // A full copy, so that the byte comparison below notices a change in any field and not just in
  // the ones set here.
  const LOGFONTA before = font;
  EXPECT_EQ(ChooseFontDialog(owner_, &font), ResultCancel);
  EXPECT_TRUE(pilot.Done());
  EXPECT_EQ(std::memcmp(&font, &before, sizeof font), 0);
  EXPECT_EQ(ChooserHelpContext, 0);
}

TEST_F(Choosers, FontChooserConfirmedGivesTheFontShown) {
  Autopilot pilot;
  // The face is read before OK is pressed, since the dialog's controls no longer exist once it has
  // closed.
  pilot.Expect().ReadText(cmb1).Press(IDOK);
  LOGFONTA font{};
  font.lfHeight = -16;
  font.lfWeight = FW_NORMAL;
  // A face that is not expected to be installed, so the result has to come from what the dialog
  // shows and not simply from the value passed in.
  std::strcpy(font.lfFaceName, "No Such Face");
  ASSERT_EQ(ChooseFontDialog(owner_, &font), ResultOk);
  ASSERT_TRUE(pilot.Done());
  const std::string shown = pilot.Seen()[0].Read(cmb1);
  // Without this, an empty combo box and an empty face name would agree and the test would pass on
  // nothing.
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown, font.lfFaceName);
  EXPECT_NE(font.lfHeight, 0);
}

TEST_F(Choosers, DirectoryChooserConfirmedAtOnceGivesItsDirectory) {
  ASSERT_TRUE(MakeTree(scratch_.Path(),
                       {Dir("SUB"), Dir("Long Directory Name")}));
  // longName marks a directory whose returned short form differs from the name passed in and has
  // to be expanded before the comparison.
  struct Case {
    std::string dir;
    bool longName;
  };
  const Case cases[] = {
      {scratch_.Path("SUB"), false},
      {scratch_.Path("Long Directory Name"), true},
      {"Z:\\", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dir);
    Autopilot pilot;
    pilot.Expect("Select directory").Press(IDOK);
    char result[MAX_PATH] = "unchanged";
    ASSERT_EQ(ChooseDirectory(GetModuleHandleA(nullptr), owner_, c.dir.c_str(),
                              result, sizeof result, HELPID_SELECT_DIRECTORY),
              ResultOk);
    EXPECT_TRUE(pilot.Done());
    const std::string chosen = result;
    // The chooser answers with the directory followed by this file name, so the tail is checked
    // first and then cut off to leave the directory.
    const std::string dummy = kDummyFileName;
    ASSERT_GT(chosen.size(), dummy.size());
    EXPECT_EQ(chosen.substr(chosen.size() - dummy.size()), dummy);
    std::string dir = chosen.substr(0, chosen.size() - dummy.size());
    // A root such as "Z:\" is three characters long and keeps its backslash, which is part of its
    // name. A longer path still ends in the separator before the dummy name and loses it here.
    if (dir.size() > 3) {
      ASSERT_EQ(dir.back(), '\\');
      dir.pop_back();
    }
    EXPECT_TRUE(IsShortForm(dir)) << dir;
    if (c.longName) {
      char longDir[MAX_PATH];
      // A long name comes back in its 8.3 form, so it is expanded again to compare it with the
      // directory asked for.
      ASSERT_NE(GetLongPathNameA(dir.c_str(), longDir, sizeof longDir), 0u);
      EXPECT_TRUE(SameText(longDir, c.dir)) << longDir;
    } else {
      EXPECT_TRUE(SameText(dir, c.dir)) << dir;
    }
  }
}

TEST_F(Choosers, DirectoryChooserGivesTheDirectoryTheUserMovedTo) {
  ASSERT_TRUE(MakeTree(scratch_.Path(), {Dir("SUB\\DEEP")}));
  // Opening a directory of the list is a double click on its entry.
  auto open = [](const char* name) {
    // The step runs later, inside the dialog, so the name is captured by value; the pointer stays
    // good because the callers pass string literals.
    return [name](HWND dialog) {
      HWND list = GetDlgItem(dialog, lst2);
      const int count = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
      for (int i = 0; i < count; ++i) {
        char item[MAX_PATH];
        // LB_GETTEXTLEN does not count the terminator, so an entry of 259 characters still fits
        // the 260 bytes and a longer one is skipped.
        if (SendMessageA(list, LB_GETTEXTLEN, i, 0) >= LRESULT(sizeof item)) {
          continue;
        }
        SendMessageA(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(item));
        if (_stricmp(item, name) == 0) {
          // LB_SETCURSEL sends the dialog no notification, so the double click has to be sent
          // separately, after the selection it refers to.
          SendMessageA(list, LB_SETCURSEL, i, 0);
          SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(lst2, LBN_DBLCLK),
                       reinterpret_cast<LPARAM>(list));
          // Moving to another directory gives the list new entries, so the old count and index
          // must not be used any further.
          return;
        }
      }
      ADD_FAILURE() << "no entry " << name;
    };
  };
  Autopilot pilot;
  // The path goes from the scratch directory to SUB, on to SUB\DEEP and back up to SUB, so the
  // answer must be SUB and neither the start nor the deepest directory.
  pilot.Expect("Select directory").Do(open("[sub]")).Do(open("[deep]"))
      .Do(open("[..]")).Press(IDOK);
  char result[MAX_PATH] = "";
  ASSERT_EQ(ChooseDirectory(GetModuleHandleA(nullptr), owner_,
                            scratch_.Path().c_str(), result, sizeof result,
                            HELPID_SELECT_DIRECTORY),
            ResultOk);
  EXPECT_TRUE(pilot.Done());
  EXPECT_TRUE(SameText(result, scratch_.Path("SUB\\") + kDummyFileName))
      << result;
}

TEST_F(Choosers, DirectoryChooserRefusesAnAnswerThatDoesNotFit) {
  ASSERT_TRUE(MakeTree(scratch_.Path(), {Dir("SUB")}));
  const std::string dir = scratch_.Path("SUB");
  Autopilot pilot;
  pilot.Expect("Select directory").Press(IDOK);
  // Room for the directory but not for the dummy name after it.
  char result[MAX_PATH];
  std::strcpy(result, "unchanged");
  // The four extra bytes hold the separator, the terminator and two characters. The real array is
  // larger, so only the size passed in sets the limit.
  const std::size_t size = dir.size() + 4;
  // OK was pressed, yet the caller sees a cancel, and with it the rule that a cancelled chooser
  // leaves the buffer alone.
  EXPECT_EQ(ChooseDirectory(GetModuleHandleA(nullptr), owner_, dir.c_str(),
                            result, size, HELPID_SELECT_DIRECTORY),
            ResultCancel);
  EXPECT_TRUE(pilot.Done());
  EXPECT_STREQ(result, "unchanged");
}

TEST_F(Choosers, OpenChooserGivesTheFileTyped) {
  ASSERT_TRUE(MakeTree(scratch_.Path(), {File("OLD.DYX", "x")}));
  struct Case {
    const char* name;
    std::string typed;
    // Passed straight to ChooseOpenFile; accepted, next to it, is what the user should then get.
    bool pathMustExist;
    bool accepted;
  };
  const Case cases[] = {
      {"ExistingFile", scratch_.Path("OLD.DYX"), true, true},
      // A log file that is made later.
      {"NewFileInAnExistingDirectory", scratch_.Path("NEW.LOG"), false, true},
      {"MissingDirectory", scratch_.Path("NODIR\\NEW.DYX"), true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Autopilot pilot;
    // The reference is kept because a refused name needs one more step on this same dialog after
    // the complaint has been queued.
    WindowSteps& chooser = pilot.Expect().SetText(cmb13, c.typed).Press(IDOK);
    if (!c.accepted) {
      pilot.Expect().Press(IDOK);  // the dialog's own complaint
      // A refused name leaves the chooser open, so it must be cancelled or ChooseOpenFile would
      // not return.
      chooser.Cancel();
    }
    char buffer[MAX_PATH] = "";
    const Result result = ChooseOpenFile(
        owner_, IDS_FILTER_SCRIPT, IDS_TITLE_OPEN_SCRIPT,
        scratch_.Path().c_str(), buffer, sizeof buffer, c.pathMustExist,
        HELPID_OPEN_SCRIPT);
    EXPECT_TRUE(pilot.Done());
    if (c.accepted) {
      EXPECT_EQ(result, ResultOk);
      EXPECT_TRUE(SameText(buffer, c.typed)) << buffer;
    } else {
      EXPECT_EQ(result, ResultCancel);
      EXPECT_STREQ(buffer, "");
    }
  }
}

TEST_F(Choosers, HelpButtonOpensTheCallersTopic) {
  std::vector<ChooserCase> choosers = FileAndDirectoryChoosers();
  choosers.push_back(
      {"Font", HELPID_DISPLAY_FONT, "",
       [](HWND owner, const std::string&, char*, std::size_t) {
         // The font chooser works on a LOGFONTA and not on text, so the directory and buffer of
         // the common signature are ignored.
         LOGFONTA font{};
         std::strcpy(font.lfFaceName, "MS Sans Serif");
         return ChooseFontDialog(owner, &font);
       }});
  for (const ChooserCase& chooser : choosers) {
    SCOPED_TRACE(chooser.name);
    // Closes the help window of the previous round, so the caption read below can only come from
    // this chooser's request.
    ShowHelp(nullptr, helpFile_.c_str(), HelpCommand::Quit, 0);
    Autopilot pilot;
    std::string caption;
    std::string text;
    // The help window is read while the chooser is still open, because the request is answered
    // only then.
    pilot.Expect(chooser.caption).Press(pshHelp).Do([&](HWND) {
      caption = TextOf(GetHelpWindow());
      text = TextOf(GetWindow(GetHelpWindow(), GW_CHILD));
    }).Cancel();
    char buffer[MAX_PATH] = "";
    EXPECT_EQ(chooser.open(owner_, scratch_.Path(), buffer, sizeof buffer),
              ResultCancel);
    EXPECT_TRUE(pilot.Done());

    bool ok = false;
    const std::string file = ReadFileText(helpFile_, &ok);
    ASSERT_TRUE(ok);
    HelpTopic topic{};
    // The expected title is looked up in the file by context number, independently of the window
    // that showed it.
    ASSERT_EQ(FindHelpTopic(file.data(), file.size(), chooser.helpContext,
                            &topic),
              ResultOk);
    EXPECT_EQ(caption, topic.Title);
    // An empty text would be found in any file, so it has to be ruled out before the search below
    // means anything.
    EXPECT_FALSE(text.empty());
    EXPECT_NE(file.find(text), std::string::npos) << text;
    EXPECT_TRUE(responder_.Messages().empty());
  }
}

TEST_F(Choosers, HelpRequestIsIgnoredOnceTheChooserHasClosed) {
  Autopilot pilot;
  pilot.Expect().Cancel();
  char buffer[MAX_PATH] = "";
  ASSERT_EQ(ChooseOpenFile(owner_, IDS_FILTER_SCRIPT, IDS_TITLE_OPEN_SCRIPT,
                           scratch_.Path().c_str(), buffer, sizeof buffer,
                           true, HELPID_OPEN_SCRIPT),
            ResultCancel);
  EXPECT_TRUE(pilot.Done());
  ShowHelp(nullptr, helpFile_.c_str(), HelpCommand::Quit, 0);

  EXPECT_FALSE(AnswerChooserHelp(owner_, RegisterChooserHelpMessage(), 0,
                                 helpFile_.c_str()));
  // The same request again, this time through OwnerProc, as a dialog would deliver it.
  SendMessageA(owner_, RegisterChooserHelpMessage(), 0, 0);
  EXPECT_EQ(GetHelpWindow(), nullptr);
  EXPECT_TRUE(responder_.Messages().empty());

  // While a chooser is open the same request is answered, and other
  // messages never are.
  ChooserHelpContext = HELPID_OPEN_SCRIPT;
  EXPECT_FALSE(AnswerChooserHelp(owner_, WM_COMMAND, 0, helpFile_.c_str()));
  EXPECT_EQ(GetHelpWindow(), nullptr);
  EXPECT_TRUE(AnswerChooserHelp(owner_, RegisterChooserHelpMessage(), 0,
                                helpFile_.c_str()));
  // Put back by hand, since no real chooser is open to clear it and the next test would inherit
  // the value.
  ChooserHelpContext = 0;
  EXPECT_EQ(TextOf(GetHelpWindow()), "Open topic");
}

}  // namespace
