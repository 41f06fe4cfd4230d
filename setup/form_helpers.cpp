#include "setup/form_helpers.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSpinBox>
#include <QUrl>
#include <QVariant>
#include <QWidget>
#include <QWindow>

#include "core/zarvane_state.h"
#include "display/frame_place.h"
#include "platform/window_manager_requests_qt.h"
#include "platform/window_manager_state_qt.h"

namespace {
// The flag ShowAboveForms lent a form the last time it opened, which is not the form's own.
constexpr const char* kLentOnTop = "staysOnTopWhileOpened";
// Taken off the screen with the main window: the states it showed in.
constexpr const char* kOffScreen = "offScreenWithTheWindow";
// A form whose close is asking, and a box its close opened.
constexpr const char* kClosing = "closingAsks";
constexpr const char* kCloseQuestion = "questionOfAClose";

bool StaysOnTop(const QWidget* w) { return w->windowFlags().testFlag(Qt::WindowStaysOnTopHint); }

// Whether a window of the program that shows, other than `except`, stays on top; with `ownOnly`, by its
// own flag, not one lent to it. The splash counts: a box at start must not open under it.
bool OtherWindowStaysOnTop(const QWidget* except, bool ownOnly = false) {
  for (const QWidget* w : ShownWindows(except))
    if (StaysOnTop(w) && !(ownOnly && w->property(kLentOnTop).toBool())) return true;
  return false;
}

// On a window that shows, the flag changes in place: set through the widget, it would hide the window and
// show it anew, which runs a form's show handler again.
void SetStaysOnTop(QWidget* window, bool onTop) {
  Qt::WindowFlags flags = window->windowFlags();
  flags.setFlag(Qt::WindowStaysOnTopHint, onTop);
  if (window->isVisible() && window->windowHandle() != nullptr) {
    window->overrideWindowFlags(flags);
    window->windowHandle()->setFlags(flags);
  } else {
    window->setWindowFlags(flags);
  }
}

// Takes the flag lent to its form back once no window of the program shows that stays on top by itself:
// the form would otherwise stay above the user's other programs. It watches every window's hiding while
// the flag is lent.
class LentOnTopReturn : public QObject {
 public:
  static constexpr const char* kName = "lentOnTopReturn";

  explicit LentOnTopReturn(QWidget& form) : QObject(&form), form_(form) {
    setObjectName(kName);
    qApp->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Another window hidden or minimised, or the form itself shown again after a minimise.
    const bool otherHidden = event->type() == QEvent::Hide && watched != &form_;
    const bool formShown = event->type() == QEvent::Show && watched == &form_;
    if ((otherHidden || formShown) && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow() &&
        !queued_) {
      queued_ = true;
      QMetaObject::invokeMethod(this, [this] { Check(); }, Qt::QueuedConnection);
    }
    return false;
  }

 private:
  void Check() {
    queued_ = false;
    // A hidden form gets its flag anew when it is next opened; a minimised one keeps it until it shows
    // again, so that the forms minimised with it come back in the order they went.
    if (!form_.isVisible() || form_.isMinimized() || OtherWindowStaysOnTop(&form_, true)) return;
    SetStaysOnTop(&form_, false);
    // Without the flag a window manager may put the form below the windows it lay above (the main window
    // just shown again with it, say): it stays where it showed, above them.
    form_.raise();
    form_.setProperty(kLentOnTop, false);
    deleteLater();
  }

  QWidget& form_;
  bool queued_ = false;
};
}  // namespace

void OpenWebLink(const WebLinkHook& hook, const char* address) {
  const QUrl url(QString::fromLatin1(address));
  if (hook) {
    hook(url);
    return;
  }
  QDesktopServices::openUrl(url);
}

void ShowRestored(QWidget* form) {
  if (OffScreen(form)) {
    std::vector<uint32_t> states;
    for (const QVariant& state : form->property(kOffScreen).toList()) states.push_back(state.toUInt());
    ForgetOffScreen(form);
    if (const QWindow* handle = form->windowHandle()) GiveBack(*handle, states);
  }
  if (form->isMinimized()) form->setWindowState(form->windowState() & ~Qt::WindowMinimized);
  form->show();
  form->raise();
}

void TakeOffScreen(QWidget* form) {
  const QWindow* handle = form->windowHandle();
  const std::optional<std::vector<uint32_t>> states = handle != nullptr ? Withdraw(*handle) : std::nullopt;
  if (!states) return;
  // Kept with the form: the window manager forgets them of a window it lets go.
  QVariantList kept;
  for (uint32_t state : *states) kept.push_back(state);
  form->setProperty(kOffScreen, kept);
}

bool OffScreen(const QWidget* w) { return w->property(kOffScreen).isValid(); }

void ForgetOffScreen(QWidget* form) {
  if (OffScreen(form)) form->setProperty(kOffScreen, QVariant());
}

bool UsersWindow(const QWidget* w) {
  const Qt::WindowType type = w->windowType();
  return type != Qt::Popup && type != Qt::ToolTip && !w->windowFlags().testFlag(Qt::BypassWindowManagerHint);
}

bool MinimisedByManager(const QWidget* w) {
  if (!w->isMinimized()) return false;
  const QWindow* handle = w->windowHandle();
  return handle == nullptr || ManagerMinimised(*handle).value_or(true);
}

std::vector<QWidget*> ShownWindows(const QWidget* except) {
  std::vector<QWidget*> shown;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w != except && w->isVisible() && !MinimisedByManager(w) && !OffScreen(w) && UsersWindow(w))
      shown.push_back(w);
  return shown;
}

void ShowAboveForms(QWidget* form) {
  const bool flagged = StaysOnTop(form);
  const bool own = flagged && !form->property(kLentOnTop).toBool();
  const bool onTop = own || OtherWindowStaysOnTop(form);
  if (onTop != flagged) SetStaysOnTop(form, onTop);
  const bool lent = onTop && !own;
  form->setProperty(kLentOnTop, lent);
  auto* giveBack = form->findChild<LentOnTopReturn*>(LentOnTopReturn::kName, Qt::FindDirectChildrenOnly);
  if (lent && giveBack == nullptr) new LentOnTopReturn(*form);
  if (!lent) delete giveBack;
  ShowRestored(form);
  form->activateWindow();
}

void CentreOnOwner(QWidget* dialog, const QWidget* owner) {
  if (owner == nullptr) return;
  // By the frames, as the user sees both: a dialog not yet framed is placed as it will be, not by its client.
  const QPoint centre = owner->frameGeometry().center();
  PlaceByFrame(
      dialog,
      [dialog, centre](const QMargins& frame) {
        const QSize framed = dialog->size().grownBy(frame);
        return centre - QPoint(framed.width() / 2, framed.height() / 2);
      },
      ExpectedFrame(dialog, {owner}));
}

DialogOwnerScope::DialogOwnerScope(ZarvaneState& state, QWidget* form, OwnerAction action)
    : host_(dynamic_cast<DialogOwnerHost*>(&state)) {
  if (host_ != nullptr) host_->EnterAction(form);
  if (action == OwnerAction::Closing && form != nullptr && !Closing(form)) {
    closing_ = form;
    form->setProperty(kClosing, true);
  }
}

DialogOwnerScope::~DialogOwnerScope() {
  if (host_ != nullptr) host_->LeaveAction();
  if (closing_ != nullptr) closing_->setProperty(kClosing, QVariant());
}

bool Closing(const QWidget* form) { return form->property(kClosing).toBool(); }

void MarkCloseQuestion(QWidget* box) { box->setProperty(kCloseQuestion, true); }

bool CloseQuestion(const QWidget* box) { return box->property(kCloseQuestion).toBool(); }

QWidget* EndRunningDialogs(const std::function<bool(const QWidget*)>& keep) {
  while (QWidget* modal = QApplication::activeModalWidget()) {
    if (keep && keep(modal)) return modal;
    if (auto* dialog = qobject_cast<QDialog*>(modal)) {
      dialog->reject();
    } else {
      modal->close();
    }
    if (QApplication::activeModalWidget() == modal) break;  // one that will not end ends the walk
  }
  return nullptr;
}

void KeepAboveForms(QWidget* dialog) {
  const bool onTop = OtherWindowStaysOnTop(dialog);
  if (StaysOnTop(dialog) != onTop) SetStaysOnTop(dialog, onTop);
}

int ExecAboveForms(ZarvaneState& state, QDialog& dialog) {
  KeepAboveForms(&dialog);
  DialogOwnerScope mainWindows(state, nullptr);
  return dialog.exec();
}

std::string FileDialogOver(ZarvaneState& state, QWidget* owner, FileDialogKind kind, const std::string& title,
                           const std::string& start, const QString& filter,
                           const std::function<void(const QString&)>& preview, const QString& defaultSuffix) {
  QFileDialog dialog(owner, QString::fromStdString(title), QString::fromStdString(start), filter);
  if (kind == FileDialogKind::Save) {
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
  } else if (kind == FileDialogKind::Folder) {
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
  } else {
    dialog.setFileMode(QFileDialog::ExistingFile);
  }
  if (preview) {
    // Only the toolkit's own dialog tells which file is selected while it is open.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    QObject::connect(&dialog, &QFileDialog::currentChanged, &dialog, preview);
  }
  if (!defaultSuffix.isEmpty()) {
    dialog.setDefaultSuffix(defaultSuffix);
    // A native dialog asks about the name as typed, and the toolkit adds the suffix only after it returns.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  }
  if (ExecAboveForms(state, dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().front().toStdString();
}

QWidget* BoxWithArrows(QLineEdit* box, QSpinBox* arrows) {
  auto* pair = new QWidget;
  pair->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);  // the arrows stay against the box
  auto* row = new QHBoxLayout(pair);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  box->setReadOnly(true);
  arrows->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
  arrows->setFixedWidth(kArrowsWidth);
  row->addWidget(box);
  row->addWidget(arrows);
  return pair;
}
