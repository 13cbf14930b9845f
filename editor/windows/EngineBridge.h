// The windows' side of the text engine: the window services the engine
// draws through, the notices of its load threads, and its copies of the
// settings.
#pragma once

// Installs the window services and the load notices (at the first start).
void InstallEngineBridge();
// Copies the settings the engine, the executor and the loads read (at
// every start and after the settings change).
void ApplySettingsToEngine();
