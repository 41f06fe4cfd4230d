#pragma once

#include <QDialog>
#include <QImage>
#include <QMainWindow>
#include <QWidget>

#include <functional>

#include "maputil/map_model.h"

class QAction;
class QLabel;
class QPushButton;
class QScrollBar;
class QToolButton;

// The dialogs the forms open; tests replace them so nothing modal ever blocks.
struct MapDialogs {
  std::function<QString(QWidget*)> openFile;
  std::function<QString(QWidget*)> saveFile;
  std::function<void(QWidget*, const QString&)> showError;

  static MapDialogs Standard();
};

class TfrmMain;

// The image window: shows the view and turns mouse drags and right clicks into pan and zoom.
class TImgArea : public QWidget {
  Q_OBJECT
 public:
  explicit TImgArea(TfrmMain* owner);

  QWidget* img1 = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void img1MouseDown(QMouseEvent* e);
  void img1MouseMove(QMouseEvent* e);
  void img1MouseUp(QMouseEvent* e);

  TfrmMain* owner_;
  bool cursorSaved_ = false;
};

class TfrmAbout2 : public QDialog {
  Q_OBJECT
 public:
  TfrmAbout2(const QString& version, QWidget* parent = nullptr);

  QLabel* imgAbout = nullptr;
  QPushButton* BitBtn1 = nullptr;

 private:
  void BitBtn1Click() { close(); }
};

class TfrmMain : public QMainWindow {
  Q_OBJECT
 public:
  explicit TfrmMain(MapDialogs dialogs = MapDialogs::Standard());
  ~TfrmMain() override;

  zrvmap::MapModel& model() { return model_; }
  const QString& versionText() const { return version_; }

  // Loads a bitmap; on failure the message goes to the error hook and the current map stays.
  bool LoadMap(const QString& file);
  // Writes the crop to `file`; false (message shown) when it cannot be written.
  bool SaveMapTo(const QString& file);

  void LoadBMPmap1Click();
  void SaveBMPmap1Click();
  void UnstretchClick();
  void RecenterClick();
  void Exit1Click() { close(); }
  void About1Click();
  void btRClick() { model_.PanBy(1, 0); Refresh(); }
  void btLClick() { model_.PanBy(-1, 0); Refresh(); }
  void btDClick() { model_.PanBy(0, 1); Refresh(); }
  void btUClick() { model_.PanBy(0, -1); Refresh(); }
  void btPlusClick() { model_.StepZoomIn(); Refresh(); }
  void btMinusClick() { model_.StepZoomOut(); Refresh(); }
  void scSizeChange(int position);

  // Shows the model's current view in the image window.
  void Refresh();

  QScrollBar* scSize = nullptr;
  QLabel* lbSize = nullptr;
  QLabel* lbZoomFactor = nullptr;
  QLabel* lbCenter = nullptr;
  QToolButton* sbUp = nullptr;
  QToolButton* sbDown = nullptr;
  QToolButton* sbLeft = nullptr;
  QToolButton* sbRight = nullptr;
  QToolButton* sbZoomIn = nullptr;
  QToolButton* sbZoomOut = nullptr;
  QAction* saveAction = nullptr;
  TImgArea* ImgArea = nullptr;
  TfrmAbout2* frmAbout2 = nullptr;

 protected:
  void changeEvent(QEvent* e) override;

 private:
  void BuildMenu();
  void ResetZoomLabels();

  MapDialogs dialogs_;
  zrvmap::MapModel model_;
  QString version_;
};
