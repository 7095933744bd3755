#pragma once

class QWidget;

// The look of the main frame: bars tinted RGB 210, 210, 240; active pane captions in a blue
// gradient, inactive ones grey; highlighted buttons and menu items in a light blue gradient.
namespace Na3DViewVisualManager {
void apply(QWidget* frame);
}
