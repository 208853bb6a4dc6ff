// CADHOST.EXE: the CAD program as the station runs it. The command tail names
// the drawing (a primitive file) and the options (cad_host.h); the program
// runs the driver's start sequence, then polls it every 100 ms while it takes
// the person's input and the control messages of cad_host.h.
#include <windows.h>

#include <cad_host/cad_host.h>

#include <string>

extern "C" int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandTail, int) {
  cadhost::Options options;
  std::string error;
  if (!cadhost::ParseCommandLine(commandTail ? commandTail : "", &options, &error)) {
    MessageBoxA(
        nullptr,
        ("CADHOST [/driver NAME] [/viewports N] [/zoom F] [/nomenu] [/nopalette] [/spyglass] DRAWING\r\n\r\n" + error).c_str(),
        "CAD host", MB_OK | MB_ICONEXCLAMATION);
    return 2;
  }
  cadhost::Host host;
  if (!host.Start(options)) {
    MessageBoxA(host.mainWindow(), host.status().error.c_str(), "CAD host", MB_OK | MB_ICONEXCLAMATION);
    host.Stop();
    return 1;
  }
  SetTimer(host.mainWindow(), 1, 100, nullptr);
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  host.Stop();
  return 0;
}
