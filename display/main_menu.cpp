// The main window's menus: the menu bar, the map's and the range label's pop-up menus, and the window's
// keyboard shortcuts. Every item carries its name, caption, shortcut and state at start; its effect is a
// routine of the window or of the state.
#include <QAction>
#include <QActionGroup>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <map>
#include <set>

#include "core/map_geometry.h"
#include "display/main_form.h"

namespace {

// The fourteen range items with their captions in km, statute and nautical miles, largest first.
struct RangeItem {
  // The range in km: it builds the item's name, becomes the item's data, and is passed to
  // RangeItemClick when the item is chosen.
  uint32_t km;
  const char* caption;
};
// The order here is the order of the range pop-up menu. CheckRangeMenuItem finds an item only for
// a CFG.MapRange that is listed here.
constexpr RangeItem kRangeItems[] = {
    {1200, "1200 km - 750 mi - 650 nm"}, {1100, "1100 km - 688 mi - 596 nm"}, {1000, "1000 km - 625 mi - 542 nm"},
    {900, "900 km - 563 mi - 488 nm"},   {800, "800 km - 500 mi - 434 nm"},   {700, "700 km - 438 mi - 379 nm"},
    {600, "600 km - 375 mi - 325 nm"},   {500, "500 km - 313 mi - 271 nm"},   {400, "400 km - 250 mi - 217 nm"},
    {300, "300 km - 188 mi - 163 nm"},   {200, "200 km - 125 mi - 108 nm"},   {100, "100 km - 63 mi - 54 nm"},
    {50, "50 km - 31 mi - 27 nm"},       {25, "25 km - 16 mi - 14 nm"}};

// Both the menu and its menu action carry the name, so MenuItem (a findChild for QAction) finds
// the submenu's entry. For example, SetMenuItem("KX40sets", ...) in the SerialMenus step shows or
// hides the whole submenu.
QMenu* SubMenu(QMenu* parent, const char* name, const char* caption) {
  QMenu* menu = parent->addMenu(QString::fromUtf8(caption));
  menu->setObjectName(name);
  menu->menuAction()->setObjectName(name);
  return menu;
}

// Separators are named so that SetMenuItem can show or hide them by name like any item.
void Separator(QMenu* menu, const char* name, bool visible = true) {
  QAction* s = menu->addSeparator();
  s->setObjectName(name);
  s->setVisible(visible);
}

// A menu closed with Escape leaves the menu bar holding the keyboard, and there the items' own keys would
// compete with the window's (Qt then fires neither). The bar lets go when one of the window's keys comes,
// before Qt looks for its owner.
class BarKeyRelease : public QObject {
 public:
  // Parented to the bar, so the filter is deleted with it.
  BarKeyRelease(QMenuBar* bar, std::set<QKeySequence> keys) : QObject(bar), bar_(bar), keys_(std::move(keys)) {}
  // Always returns false: the event goes on to Qt's shortcut handling, and only the bar's focus
  // changes.
  bool eventFilter(QObject*, QEvent* event) override {
    // For example, after Escape the bar keeps focus. Ctrl+M arrives as a ShortcutOverride, is
    // found in keys_, and the bar clears its focus, so the window's QShortcut for Ctrl+M then
    // fires.
    if (event->type() == QEvent::ShortcutOverride && bar_->hasFocus() &&
        keys_.count(QKeySequence(static_cast<QKeyEvent*>(event)->keyCombination())) != 0)
      bar_->clearFocus();
    return false;
  }

 private:
  QMenuBar* bar_;
  std::set<QKeySequence> keys_;
};

}  // namespace

// Every later lookup by name (MenuItem, SetMenuItem, CheckMenuItem) depends on the object names
// set here. Help1 must exist before AttachTrendMenu, which the constructor reaches through
// CreateTrendGraphMenu after this call.
void TForm1::CreateMainMenu() {
  // Items with a shortcut, in the order they are made: the first item of a key owns the window shortcut.
  std::vector<QAction*> keyed;
  // The handler may be any callable. A hidden item keeps its shortcut, and that key is still
  // collected in keyed.
  auto item = [&](QMenu* menu, const char* name, const char* caption, const char* key, auto handler,
                  bool visible = true) {
    QAction* a = menu->addAction(QString::fromUtf8(caption));
    a->setObjectName(name);
    if (key != nullptr) {
      a->setShortcut(QKeySequence(QString::fromLatin1(key)));
      // The menu shows the key; the window's own shortcut fires it, once, even for a hidden item.
      a->setShortcutContext(Qt::WidgetShortcut);
      keyed.push_back(a);
    }
    a->setVisible(visible);
    // With this window as the context object, the handler is disconnected when the window is
    // destroyed.
    connect(a, &QAction::triggered, this, handler);
    return a;
  };
  // For items that show but do nothing when chosen.
  auto nothing = [] {};
  // Returns the action so that it can wrap a call to item().
  auto checkable = [](QAction* a, bool checked) {
    a->setCheckable(true);
    a->setChecked(checked);
    return a;
  };

  // ----- "Zarvane"
  Zarvex1 = menuBar()->addMenu("Zarvane");
  Zarvex1->setObjectName("Zarvex1");
  Zarvex1->menuAction()->setObjectName("Zarvex1");
  // Hidden from the start; update() repaints the window after the connect attempt.
  item(Zarvex1, "Connect", "Connect", nullptr, [this] {
    ConnectReceiver();
    update();
  }, false);
  // Hidden; its check mark is set later through SetSimulMenuChecked.
  checkable(item(Zarvex1, "Simul1", "Simulate", nullptr, [this] { Simul1Click(); }, false), false);
  item(Zarvex1, "LoadMap", "Map setup", "Ctrl+M", [this] { ShowMapsDialog(); });
  // Disabled here; the HideSnapshotMenus step also hides it.
  item(Zarvex1, "Mapsnapshot1", "Map snapshot", nullptr, nothing, false)->setEnabled(false);
  // Made before VecConfig, so this hidden item owns Ctrl+E, and the window shortcut fires it even
  // while it is hidden. The VectorMapLoaded test keeps the key from opening the dialog with no
  // vector map.
  item(Zarvex1, "Vectormapconfiguration1", "Vector map configuration", "Ctrl+E", [this] {
    if (VectorMapLoaded) ShowVectorMapConfig();
  }, false);
  item(Zarvex1, "Lightningdensityplot1", "Lightning density plot", "Ctrl+A", nothing, false);
  // Made before Uncorrelated1, so this item owns Ctrl+I. The comma operator runs the toggle first,
  // then the config sync. CheckScreenModeMenu later sets both items' checks from
  // CFG.IgnoreUncorrelated.
  checkable(item(Zarvex1, "Ignoreuncorrelatedstrikes1", "Ignore uncorrelated strikes", "Ctrl+I",
                 [this] { Uncorrelated1Click(), ConfigIgnoreUncorrelatedChanged(); }, false),
            CFG.IgnoreUncorrelated != 0);
  Separator(Zarvex1, "N6");
  item(Zarvex1, "ClrMap", "&Clear strikes", nullptr, [this] { ClrMapClick(); });
  item(Zarvex1, "Replot", "&Replot strikes", nullptr, [this] { ReplotClick(); });
  Separator(Zarvex1, "N22");
  item(Zarvex1, "Replay2", "Replay", "Ctrl+R", [this] { Replay1Click(); });
  item(Zarvex1, "Loadplacesdatafile1", "Load places data file", "Ctrl+P", nothing, false);
  // Starts hidden, with the places-data item above it.
  Separator(Zarvex1, "N7", false);
  item(Zarvex1, "Savesettingsnow1", "Save settings", "Ctrl+S", [this] { Savesettingsnow1Click(); });
  Separator(Zarvex1, "N8");
  checkable(item(Zarvex1, "MinSysTray1", "Hide when minimized", nullptr, [this] { MinSysTray1Click(); }), MinSysTray);
  checkable(item(Zarvex1, "Startminimized1", "Start minimized", nullptr, [this] { Startminimized1Click(); }),
            StartMinimized);
  checkable(item(Zarvex1, "Startonlogin1", "Start on login", nullptr, [this] { Startonlogin1Click(); }), AutoStart);
  item(Zarvex1, "Startupdelay1", "Startup delay period", nullptr, [this] { ShowStartDelayDialog(); });
  Separator(Zarvex1, "N17");
  // close() goes through closeEvent, which may ignore the close while the user's Exit waits on a
  // dialog.
  item(Zarvex1, "Exit1", "E&xit", nullptr, [this] { close(); });
  Separator(Zarvex1, "N18");
  item(Zarvex1, "Redraw1", "Redraw", "Ctrl+F12", [this] { Redraw1Click(); }, false);

  // ----- "Options"
  Settings1 = menuBar()->addMenu("Options");
  Settings1->setObjectName("Settings1");
  Settings1->menuAction()->setObjectName("Settings1");
  item(Settings1, "Config1", "Configuration", "Ctrl+C", [this] { ShowConfigPage("tsOverlay"); });
  item(Settings1, "Datatransfer1", "Data export", "Ctrl+X", nothing, false);
  item(Settings1, "TRACReport2", "TRAC Report", "Ctrl+T", [this] { TRACReport2Click(); });
  item(Settings1, "RCM1", "Segmented ranging", nullptr, [this] { ShowKernelEditor(); });
  item(Settings1, "PlotScale1", "Ranging adjustments", "Ctrl+Z", [this] { ShowConfigPage("tsLocal"); });
  QMenu* screen = SubMenu(Settings1, "Screenmode1", "Display mode");
  // A QActionGroup is exclusive by default: checking one mode unchecks the others.
  // CheckScreenModeMenu checks the item that CFG.STATIC_SCREENMODE picks, and any value other than
  // 0–2 picks Autosize.
  auto* screenGroup = new QActionGroup(screen);
  for (auto [name, caption, mode] : {std::tuple{"Autosize1", "Autosize", -1}, std::tuple{"N800x6001", "800x600", 0},
                                     std::tuple{"N1024x7681", "1024x768", 1}, std::tuple{"N1152x864", "1152x864", 2}}) {
    // Autosize passes -1; the fixed sizes pass 0, 1 and 2.
    QAction* a = checkable(item(screen, name, caption, nullptr, [this, mode] { ScreenModeClick(mode); }), false);
    screenGroup->addAction(a);
  }
  QMenu* zoom = SubMenu(Settings1, "Zoom1", "Zoom");
  item(zoom, "Zoomin1", "In", "Ins", [this] { lbZPlusClick(); });
  item(zoom, "Zoomout1", "Out", "Del", [this] { lbZMinusClick(); });
  QMenu* ipc = SubMenu(Settings1, "Orbilink1", "Orbilink IPC");
  // The whole Orbilink submenu starts hidden, and the SetMenuVisibility step hides it again.
  ipc->menuAction()->setVisible(false);
  checkable(item(ipc, "IPCStatus", "IPC - Strike disabled", nullptr, nothing), false);
  // Flips CFG.IPCTracEnabled between 0 and 1. SetIpcMenus then re-sets both IPC items' check marks
  // and captions from the config.
  checkable(item(ipc, "IPCStatus2", "IPC - TRAC disabled", nullptr, [this] {
    CFG.IPCTracEnabled = CFG.IPCTracEnabled ? 0 : 1;
    DoWindowStep(WindowStep::SetIpcMenus);
  }), false);
  item(Settings1, "Plugin1", "Plug-in", nullptr, nothing, false);
  QMenu* kx40 = SubMenu(Settings1, "KX40sets", "KX-40 settings");
  // Shown only for detector type 2; the SerialMenus step applies the same rule again.
  kx40->menuAction()->setVisible(CFG.DetectorType == 2);
  checkable(item(kx40, "Noisebeeps1", "Noise beeps", nullptr, [this] { Noisebeeps1Click(); }),
            CFG.SerialNoiseBeep != 0);
  // The check means "disabled", so it is the inverse of HeadingIndicatorOn. After the click, the
  // mark is re-set from the state rather than left to Qt's own toggle.
  checkable(item(kx40, "HindState", "Disable heading indicator", nullptr, [this] {
    HindStateClick();
    CheckMenuItem("HindState", !HeadingIndicatorOn);
  }), !HeadingIndicatorOn);
  item(kx40, "TripReset", "Reset trip meter", nullptr, [this] { TripResetClick(); });

  // ----- "Help"
  Help1 = menuBar()->addMenu("Help");
  Help1->setObjectName("Help1");
  Help1->menuAction()->setObjectName("Help1");
  checkable(item(Help1, "Enablehints1", "Enable hints", nullptr, [this] { Enablehints1Click(); }), false);
  InstallHintBlocker();  // hints are off from the start
  item(Help1, "MirevantSystemswebsite1", "Mirevant Systems website", nullptr, [this] { OpenLink(kWebsiteUrl); });
  // The SetMenuVisibility step replaces this caption.
  item(Help1, "Mirevantwebsite1", "Zarvane website (login required)", nullptr, [this] { ShowUpgradeForm(); });
  item(Help1, "Supportforum1", "Support forum", nullptr, [this] { OpenLink(kSupportForumUrl); });
  item(Help1, "About1", "About", nullptr, [this] { ShowAboutBox(); });
  // These hidden debug items still hold keys (F9, Ctrl+Alt+T, Shift+Ins), so the window takes
  // those keys, and choosing them does nothing.
  item(Help1, "Dumpbuffer1", "Test FTP", "F9", nothing, false);
  item(Help1, "seqlog1", "DST State", "Ctrl+Alt+T", nothing, false);
  item(Help1, "ScreenShot1", "ScreenShot", "Shift+Ins", nothing, false);
  item(Help1, "DebugPad", "Save DYN", nullptr, [this] { DebugPadClick(); }, false);
  item(Help1, "TRAC1", "T.R.A.C.", nullptr, nothing, false);
  item(Help1, "ExArcdump1", "ExArc dump", nullptr, nothing, false);
  // Hidden, with its check taken from LoggingEnabled at start.
  checkable(item(Help1, "Loggeron1", "Logger on", "Shift+Ctrl+F12", [this] { Loggeron1Click(); }, false),
            LoggingEnabled);
  item(Help1, "ConfirmCG1", "Confirm CG", "F5", nothing, false);
  item(Help1, "ConfirmIC1", "Confirm IC", "F6", nothing, false);

  // ----- the map's pop-up menu
  popMap = new QMenu(this);
  popMap->setObjectName("popMap");
  // A heading item for the group below; choosing it does nothing.
  item(popMap, "ColorAssignments1", "[Colors and Map]", nullptr, nothing);
  for (auto [name, caption] : {std::pair{"AzCol", "Azimuth lines"}, std::pair{"RingCol", "Distance rings"},
                               std::pair{"LabelCol", "Distance labels"}, std::pair{"CrossCol", "Center cross"},
                               std::pair{"CloseCol", "Close alarm ring"}}) {
    // Each colour item captures its own name, because CloseColClick picks the colour setting by
    // that name. The returned colour is not used here.
    const QString sender = QString::fromLatin1(name);
    item(popMap, name, caption, nullptr, [this, sender] { CloseColClick(sender); });
  }
  popMap->addSeparator();
  item(popMap, "PopMapSetup", "Map setup", nullptr, [this] { ShowMapsDialog(); });
  item(popMap, "VecConfig", "Vector map configuration", "Ctrl+E", [this] {
    if (VectorMapLoaded) ShowVectorMapConfig();
  })->setEnabled(VectorMapLoaded);
  item(popMap, "Mapgraphics1", "Map graphics", nullptr, [this] { ShowConfigPage("tsOverlay"); });
  item(popMap, "Strikesymbols1", "Strike symbols", nullptr, [this] { ShowConfigPage("tsSymbols"); });
  QMenu* legend = SubMenu(popMap, "Legendposition1", "Legend position");
  auto* legendGroup = new QActionGroup(legend);
  // The corners are '0' to '3'. Bottom left ('2') starts checked, which matches the default of the
  // CheckLegendCorner step.
  for (auto [name, caption, corner] :
       {std::tuple{"Topleft1", "Top left", '0'}, std::tuple{"Topright1", "Top right", '1'},
        std::tuple{"Bottomleft1", "Bottom left", '2'}, std::tuple{"Bottomright1", "Bottom right", '3'}}) {
    QAction* a = checkable(item(legend, name, caption, nullptr, [this, corner] { LegendCornerClick(corner); }),
                           corner == '2');
    legendGroup->addAction(a);
  }
  checkable(item(popMap, "Uncorrelated1", "Ignore uncorrelated strikes", "Ctrl+I",
                 [this] { Uncorrelated1Click(), ConfigIgnoreUncorrelatedChanged(); }),
            CFG.IgnoreUncorrelated != 0);
  item(popMap, "Densityplot1", "Toggle lightning density plot", "Ctrl+A", nothing, false);

  // ----- the range label's pop-up menu
  popRange = new QMenu(this);
  popRange->setObjectName("popRange");
  auto* rangeGroup = new QActionGroup(popRange);
  // For example, 1200 gives the name "N1200km1", the name CheckRangeMenuItem builds from
  // CFG.MapRange. 1200 starts checked, and the group keeps a single check.
  for (const RangeItem& r : kRangeItems) {
    const std::string name = "N" + std::to_string(r.km) + "km1";
    const uint32_t km = r.km;
    QAction* a = checkable(item(popRange, name.c_str(), r.caption, nullptr, [this, km] { RangeItemClick(km); }),
                           km == 1200);
    a->setData(static_cast<int>(km));  // the item's tag
    rangeGroup->addAction(a);
  }

  // One window shortcut per key, owned by its first item: a key two menus share fires once.
  std::map<QKeySequence, QAction*> owners;
  std::set<QKeySequence> keys;
  for (QAction* a : keyed) owners.try_emplace(a->shortcut(), a), keys.insert(a->shortcut());
  menuBar()->installEventFilter(new BarKeyRelease(menuBar(), std::move(keys)));
  for (auto& [key, owner] : owners) {
    auto* shortcut = new QShortcut(key, this);
    shortcut->setObjectName("key " + key.toString());
    // Fires wherever the focus is within this window, unlike the items' own WidgetShortcut
    // context.
    shortcut->setContext(Qt::WindowShortcut);
    // The owner is the context, so the connection ends if the action is deleted. trigger() also
    // toggles a checkable item before its handler runs.
    connect(shortcut, &QShortcut::activated, owner, [owner] { owner->trigger(); });
  }
}

// A null menu is ignored. Inserting before Help's action keeps Help the last menu.
void TForm1::AttachTrendMenu(QMenu* menu) {
  if (menu == nullptr) return;
  menuBar()->insertMenu(Help1->menuAction(), menu);
}

// An unknown name finds no action and changes nothing. An item is made checkable before its check
// is set.
void TForm1::CheckMenuItem(const char* name, bool checked) {
  if (QAction* a = MenuItem(name)) {
    a->setCheckable(true);
    a->setChecked(checked);
  }
}

void TForm1::CheckRangeMenuItem() {
  try {
    // For a range with no item, for example 150, the name "N150km1" finds nothing, so the checked
    // range item stays as it was.
    CheckMenuItem(("N" + std::to_string(CFG.MapRange) + "km1").c_str(), true);
  } catch (...) {
    // No item for this range: the marks stay as they are.
  }
}
