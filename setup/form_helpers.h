#pragma once
#include <QString>
#include <functional>
#include <string>
#include <vector>

class QDialog;
class QLineEdit;
class QSpinBox;
class QUrl;
class QWidget;
class ZarvaneState;

// The web addresses the dialogs link to.
inline constexpr const char* kMakerWebSite = "https://www.mirevant.com/";
inline constexpr const char* kProductPage = "https://www.mirevant.com/zarvane/";
inline constexpr const char* kResellersPage = "https://www.mirevant.com/resellers/";
inline constexpr const char* kContactPage = "https://www.mirevant.com/contact/";
inline constexpr const char* kMakerName = "Mirevant";

// Opens an address with the desktop's URL handler, or through the hook when one is set (tests).
using WebLinkHook = std::function<void(const QUrl&)>;
void OpenWebLink(const WebLinkHook& hook, const char* address);

// Shows a form normal and raises it: a minimised form comes back as it was before (a plain show leaves
// it minimised), and one taken off the screen with the main window comes back on it.
void ShowRestored(QWidget* form);

// Takes a form off the screen with the main window where the window manager would not minimise it. Hiding
// it would end a dialog running in it, as if it were cancelled, and run its close: the form stays open to
// the program, only the screen no longer shows it. ShowRestored puts it back.
void TakeOffScreen(QWidget* form);
bool OffScreen(const QWidget* w);
// The program hid the form itself meanwhile: shown again, it is opened anew.
void ForgetOffScreen(QWidget* form);

// A window of the user's: not a pop-up menu, a tool tip or the tray icon's own window (which the tray host
// holds, not the window manager).
bool UsersWindow(const QWidget* w);

// The toolkit takes a window as minimised once the program asks; a window manager may refuse (a form without
// a minimise button). Where the manager says, its word counts.
bool MinimisedByManager(const QWidget* w);

// The program's windows of the user's that show, other than `except`. A window the window manager has
// minimised does not show (one whose minimise it refused does), nor does one taken off the screen.
std::vector<QWidget*> ShownWindows(const QWidget* except = nullptr);

// Shows a form that the user opens (menu item, key, tray menu) normal and raised, above every window of the
// program: while another of them stays on top, a form that does not stay on top by itself takes the flag,
// and gives it back once no window that stays on top by itself shows.
void ShowAboveForms(QWidget* form);

// Centres a dialog on the window that owns it (not a Qt parent: the entry owns and frees the forms).
void CentreOnOwner(QWidget* dialog, const QWidget* owner);

// The window that shows the program's boxes and dialogs (the main window) keeps the forms whose actions
// are running, so that a box opens over the form whose action opens it.
class DialogOwnerHost {
 public:
  // A null form: the main window's own action.
  virtual void EnterAction(QWidget* form) = 0;
  virtual void LeaveAction() = 0;

 protected:
  ~DialogOwnerHost() = default;
};

// What a form's action is: its close asks before the form goes (unsaved changes), any other asks as it runs.
enum class OwnerAction { Other, Closing };

// Names a form as the owner of the boxes and dialogs its action opens, for as long as the action runs.
// A form tested without the main window has no host to tell: then nothing is named.
class DialogOwnerScope {
 public:
  DialogOwnerScope(ZarvaneState& state, QWidget* form, OwnerAction action = OwnerAction::Other);
  ~DialogOwnerScope();
  DialogOwnerScope(const DialogOwnerScope&) = delete;
  DialogOwnerScope& operator=(const DialogOwnerScope&) = delete;

 private:
  DialogOwnerHost* host_;
  QWidget* closing_ = nullptr;
};

// The form's close is asking: the boxes it opens meanwhile are questions of its close, which only the user
// answers (an Exit waits for them).
bool Closing(const QWidget* form);
void MarkCloseQuestion(QWidget* box);
bool CloseQuestion(const QWidget* box);

// Ends the modal boxes and dialogs that run, innermost first, as a cancel ends them (their exec() returns
// once its loop runs again). Stops at one that `keep` keeps, and returns it; null when none was kept.
QWidget* EndRunningDialogs(const std::function<bool(const QWidget*)>& keep = {});

// A box or dialog stays on top while any shown window of ours does, so that it opens above every window
// of the program, not only above its owner.
void KeepAboveForms(QWidget* dialog);

// Runs a modal box or dialog above the program's windows. What starts while it is open (the tick, a
// queued call) is the main window's action, not the owner's.
int ExecAboveForms(ZarvaneState& state, QDialog& dialog);

enum class FileDialogKind { Open, Save, Folder };
// A file dialog over owner; the chosen path, empty when cancelled. start is a folder, or a folder and a
// file name. A preview follows the current file while the dialog is open. A default suffix is added by the
// dialog to a file name without an extension, so that its question before replacing a file names the file
// that is written.
std::string FileDialogOver(ZarvaneState& state, QWidget* owner, FileDialogKind kind, const std::string& title,
                           const std::string& start, const QString& filter,
                           const std::function<void(const QString&)>& preview = {},
                           const QString& defaultSuffix = {});
// A read-only number box with an up-down beside it that shows only its arrows: one box with arrows,
// whose number only the arrows change. The caller keeps the box's text in step with the up-down.
inline constexpr int kArrowsWidth = 18;
QWidget* BoxWithArrows(QLineEdit* box, QSpinBox* arrows);
