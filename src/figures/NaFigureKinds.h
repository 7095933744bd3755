#pragma once

// Registers every figure family with the shell: property editors, document commands and tool
// factories. Called once by main() before the application starts, and by tests before they
// build a workspace; later calls do nothing.
void registerFigureKinds();
