#pragma once

// The message box lives with the views, so that the view manager below the shell reaches it too.
#include "view/NaMessageBox.h"
