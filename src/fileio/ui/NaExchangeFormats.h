#pragma once

// Registers the import and export commands of the exchange formats with the shell.
void registerExchangeFormats();
