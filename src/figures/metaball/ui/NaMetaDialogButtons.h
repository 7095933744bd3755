#pragma once

class QBoxLayout;
class QDialog;

// "OK" (the default button) and "ｷｬﾝｾﾙ" at the end of a metaball dialog's button row, tied to
// the dialog's accept and reject.
void naAddMetaOkCancel(QDialog* dialog, QBoxLayout* row);
