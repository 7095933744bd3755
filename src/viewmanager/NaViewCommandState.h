#pragma once

// What an update rule of the view manager says about a command's menu item or toolbar button.
struct NaViewCommandState {
    bool enabled = true;
    bool checked = false;
    bool checkable = false;  // the rule sets a check mark (shown when `checked`)
};
