// Request records as the CAD program builds them: every field written at its
// byte offset, little-endian, into a zero-filled record of the request's size.
#pragma once

#include <windows.h>

#include <cad_host/primitives.h>

#include <string>
#include <vector>

namespace cadhost {

using Record = std::vector<BYTE>;

void Put16(Record& record, DWORD offset, int value);
void Put32(Record& record, DWORD offset, LONG value);
int Get16(const Record& record, DWORD offset);  // signed
LONG Get32(const Record& record, DWORD offset);
std::string GetText(const Record& record, DWORD offset);  // up to the NUL or the end

// A record of `size` bytes with the code at 0 and status 0 at 2.
Record MakeRequest(WORD code, DWORD size);

// A point of the virtual screen (32-bit, y growing upwards).
struct VirtualPoint {
  LONG x = 0, y = 0;
  bool operator==(const VirtualPoint&) const = default;
};

struct VectorEntry {
  WORD colour = 0;
  VirtualPoint from, to;
  WORD viewport = 0;
};

Record ConfigRequest();                                                                            // 60
Record OpenRequest();                                                                              // 1
Record InitialiseRequest();                                                                        // 57
Record CloseRequest();                                                                             // 2
Record RenderIdentificationRequest();                                                              // 2001
Record RenderInitialisationRequest();                                                              // 75
Record PaletteEntryRequest(int index, int red, int green, int blue);                               // 2008
Record RealisePaletteRequest();                                                                    // 2009
Record MenuLineRequest(int line);                                                                  // 13
Record MenuTextRequest(const std::string& text);                                                   // 12
Record TextRequest(int column, int row, const std::string& text, int background, int foreground);  // 31
Record DefineViewportRequest(bool wide, int number, int x0, int y0, int x1, int y1, LONG extentX,
                             LONG extentY);                                          // 102 / 38
Record ViewParametersRequest(int number, int viewFlag);                              // 44
Record SetWindowRequest(bool wide, int number, LONG x0, LONG y0, LONG x1, LONG y1);  // 103 / 40
Record VectorBatchRequest(const std::vector<VectorEntry>& entries);                  // 97
Record PolygonRequest(bool wide, int colour, int style, const std::vector<VirtualPoint>& points,
                      int viewport);                                                                   // 101 / 6
Record PolylineRequest(int viewport, int colour, int style, const std::vector<VirtualPoint>& points);  // 133
Record ClearRequest(int viewport);                                                                     // 3
Record RedrawControlRequest(int flags, int viewport);                                                  // 24
Record ModeChangeRequest(int mode);                                                                    // 23
Record NamedCommandRequest(const std::string& name);                                                   // 25
Record PollRequest();                                                                                  // 47
Record FetchEventRequest(bool wide);                                                                   // 104 / 65
Record RepaintRequest(HDC dc);                                                                         // 136

inline constexpr int kPolygonPointLimit = 12;       // points one polygon request carries
inline constexpr int kPolylineRequestPoints = 250;  // the host's own limit per polyline request
inline constexpr int kBatchEntries = 120;           // vector entries per batch, all viewports together
inline constexpr DWORD kPollTextSize = 80;

}  // namespace cadhost
