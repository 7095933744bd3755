#pragma once

// Plugs the native document format into the shell: the file and clipboard commands on the
// document's stop of the command route, the reader and writer the shell opens, merges, saves and
// auto-saves documents with, and the files dropped on a view. Called once by main() before the
// application starts, and by tests.
void registerNativeFormat();
