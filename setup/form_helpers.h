#pragma once
#include <QString>
#include <functional>

class QLineEdit;
class QSpinBox;
class QUrl;
class QWidget;

// The web addresses the dialogs link to.
inline constexpr const char* kMakerWebSite = "https://www.mirevant.com/";
inline constexpr const char* kProductPage = "https://www.mirevant.com/zarvane/";
inline constexpr const char* kResellersPage = "https://www.mirevant.com/resellers/";
inline constexpr const char* kContactPage = "https://www.mirevant.com/contact/";
inline constexpr const char* kMakerName = "Mirevant";

// Opens an address with the desktop's URL handler, or through the hook when one is set (tests).
using WebLinkHook = std::function<void(const QUrl&)>;
void OpenWebLink(const WebLinkHook& hook, const char* address);

// Centres a dialog on the window that owns it (not a Qt parent: the entry owns and frees the forms).
void CentreOnOwner(QWidget* dialog, const QWidget* owner);

// A read-only number box with an up-down beside it that shows only its arrows: one box with arrows,
// whose number only the arrows change. The caller keeps the box's text in step with the up-down.
inline constexpr int kArrowsWidth = 18;
QWidget* BoxWithArrows(QLineEdit* box, QSpinBox* arrows);
