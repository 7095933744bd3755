#pragma once

// Registers the import and export commands of the exchange formats with the shell, and the
// hidden-line drawing (33134), which the formats here write.
void registerExchangeFormats();
