/*
 * Prints the adapter report that the utilities see through the driver escape, all to one stream.
 * PrintAdapterTour first checks whether escape 0x8008 is supported and stops after one line when
 * the answer is not the escape signature. Otherwise it reports the interface-version gate, then
 * the mode, the timing source, the boards and the monitor, in that order. Each helper makes its
 * own reads, through the driver_escape calls or, for the timing source, through the host adapter's
 * current state.
 */
#include "adapter_tour.h"

#include <host/adapter.h>

#include "driver_escape.h"

namespace driver {
namespace {

// Any usage value other than the four known constants prints as "unknown".
const char* UsageName(LONG usage) {
  switch (usage) {
    case kOffscreenNone:
      return "none";
    case kOffscreen2D:
      return "2D";
    case kOffscreenZ:
      return "Z";
    case kOffscreen3D:
      return "3D";
    default:
      return "unknown";
  }
}

void PrintMode(FILE* out) {
  DisplayState s = ReadDisplayState();
  VisibleOrigin o = ReadVisibleOrigin();
  fprintf(out,
          "  display %ld x %ld, desktop %ld x %ld, %ld bits per pixel, zoom %ld, off-screen usage %s, font %ld dpi\n",
          s.displayWidth, s.displayHeight, s.desktopWidth, s.desktopHeight, s.bitsPerPixel, s.zoom,
          UsageName(s.offscreenUsage), s.fontDpi);
  fprintf(out, "  visible part %ld x %ld at (%ld, %ld)%s\n", s.VisibleWidth(), s.VisibleHeight(), o.x, o.y,
          s.CanPan() ? ", pans with the cursor" : "");
  TimingBlock t = ReadTimingState();
  // A pixel clock of zero counts as no timing state loaded, so none of the other timing fields are
  // printed.
  if (t.pixelClock == 0)
    fprintf(out, "  timing state: none\n");
  else
    fprintf(out, "  timing state: %ld kHz, H %ld/%ld/%ld/%ld, V %ld/%ld/%ld/%ld, sync polarities %ld/%ld\n",
            t.pixelClock, t.hDisp, t.hFrontPorch, t.hSync, t.hBackPorch, t.vDisp, t.vFrontPorch, t.vSync, t.vBackPorch,
            t.hSyncPolarity, t.vSyncPolarity);
  // The rates are asked for with the current mode's size, depth and zoom taken from s, so the list
  // always matches the mode printed above.
  RefreshRates rates = ReadRefreshRates(s.displayWidth, s.displayHeight, s.bitsPerPixel, s.zoom);
  fprintf(out, "  built-in refresh rates of %ld x %ld:", s.displayWidth, s.displayHeight);
  for (int i = 0; i < rates.count; ++i) fprintf(out, " %lu", static_cast<unsigned long>(rates.rates[i]));
  // With a count of zero the header is followed by " none" instead of " Hz".
  fprintf(out, rates.count ? " Hz\n" : " none\n");
}

// Which timings the adapter scans and where they came from: the driver's own state, which no escape reports.
void PrintTimingSource(FILE* out) {
  host::adapter::State state = host::adapter::CurrentState();
  // Source 0 is the mode file and 1 is the built-in timings; every other value prints as test
  // timings.
  const char* source = state.timingSource == 0 ? "the mode file OVX.INF"
                       : state.timingSource == 1 ? "built-in timings"
                                                 : "test timings";
  fprintf(out, "  timing source: %s; timing state from ", source);
  switch (state.timingOrigin) {
    case host::adapter::TimingOrigin::ModeFile:
      fprintf(out, "%s, monitor \"%s\"\n", state.timingFile.c_str(), state.timingMonitor.c_str());
      break;
    case host::adapter::TimingOrigin::BuiltIn:
      // The remark appears only when the source is the mode file but the origin is built-in,
      // meaning the file had no timing for this mode.
      fprintf(out, "the built-in timings%s\n",
              state.timingSource == 0 ? " (the mode file has no timing for this mode)" : "");
      break;
    case host::adapter::TimingOrigin::Programmed:
      fprintf(out, "a timing programmed through 0xC4D8ACE3\n");
      break;
    default:
      fprintf(out, "nothing\n");
  }
}

void PrintBoards(FILE* out) {
  DWORD count = ReadBoardCount();
  fprintf(out, "  boards: %lu\n", static_cast<unsigned long>(count));
  // At most 16 boards are listed: a count of 20 still prints "boards: 20" but shows only entries 0
  // to 15.
  for (DWORD i = 0; i < count && i < 16; ++i) {
    BoardDescription b = ReadBoard(i);
    fprintf(out, "    %lu: %s, device 0x%04X, board 0x%04X, max pixel clock %u MHz, \"%s\"\n",
            static_cast<unsigned long>(i), b.IsActive() ? "active" : "inactive", b.deviceId, b.boardId,
            b.maxPixelClockMHz, b.name);
  }
}

void PrintMonitor(FILE* out) {
  char key[kDeviceKeyBytes];
  ReadMonitorDeviceKey(key);
  // A key whose first byte is zero prints as "(none)".
  fprintf(out, "  monitor device key: %s; answers DDC: %s; mode suits a plug-and-play monitor: %s\n",
          key[0] ? key : "(none)", ReadMonitorAnswersDdc() ? "yes" : "no", ReadModeSuitsPnpMonitor() ? "yes" : "no");
}

}  // namespace

void PrintAdapterTour(FILE* out) {
  fprintf(out, "Adapter, as the utilities see it through the driver escape:\n");
  int answer = QueryEscapeSupport();
  // On an unsupported escape the report ends here, so none of the gate, mode, board or monitor
  // reads are made.
  if (!IsEscapeSignature(answer)) {
    fprintf(out, "  escape 0x8008: not supported (QUERYESCSUPPORT answers 0x%08X)\n", static_cast<unsigned>(answer));
    return;
  }
  fprintf(out, "  escape 0x8008: supported (QUERYESCSUPPORT answers 0x%08X)\n", static_cast<unsigned>(answer));
  DriverGate gate = CheckDriverGate();
  fprintf(out, "  interface version 0x%05lX: %s", static_cast<unsigned long>(gate.version),
          gate.result == GateResult::Passed ? "passes the gate" : "below 0x30008, the utilities give up");
  // The depth question is shown only when the gate passed, and it is answered yes or no only for
  // versions where VersionAsksDepth holds.
  if (gate.result == GateResult::Passed)
    fprintf(out, "; on-the-fly depth changes: %s",
            VersionAsksDepth(gate.version) ? (gate.onTheFlyDepth ? "yes" : "no") : "not asked");
  fprintf(out, "\n");
  PrintMode(out);
  PrintTimingSource(out);
  PrintBoards(out);
  PrintMonitor(out);
}

}  // namespace driver
