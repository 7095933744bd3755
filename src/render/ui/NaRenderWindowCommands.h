#pragma once

// The main frame's commands of the render window: レンダリングウインドウ (32868) shows or
// hides it, レンダリング開始 (33155) shows it and starts a render. Called once at start-up.
void registerRenderWindowCommands();
