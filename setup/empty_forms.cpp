#include "setup/empty_forms.h"

