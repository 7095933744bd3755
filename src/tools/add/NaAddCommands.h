#pragma once

// Registers the document's add commands (the 追加 menu, 曲線/曲面 > 追加, light, fractal
// mountain, part reference, height map from an image): each runs its add dialog modally and,
// after OK, ends the current tool, except the cone stage and the height map.
void registerAddCommands();
