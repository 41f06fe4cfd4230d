#include <QApplication>
#include <clocale>

#include "display/main_form.h"
#include "platform/clock.h"
#include "platform/registry_store.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");  // the decimal separator is always '.'
  RegistryStore registry(RegistryStore::DefaultPath());
  TForm1 form(SystemClock::Instance(), registry);
  form.InitHomeDir();
  form.show();
  return app.exec();
}
