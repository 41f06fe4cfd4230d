#pragma once
#include <QDialog>

// The program's forms that are not built yet: empty dialogs of the right class, created by the entry in
// their order. Each subject replaces its class here with the real form in a file of its own.

