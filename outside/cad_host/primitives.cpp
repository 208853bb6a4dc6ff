// The primitive file: header "OVXPRIM1", u32 record count, u32 0; each record
// u8 kind, u8 0, u16 colour, u32 point count, then the points as two
// little-endian IEEE doubles. Read field by field; nothing is trusted.
#include <windows.h>

#include <cad_host/primitives.h>
#include <little_endian.h>

#include <cmath>
#include <cstring>

namespace cadhost {

namespace {

constexpr char kMagic[8] = {'O', 'V', 'X', 'P', 'R', 'I', 'M', '1'};
// Eight magic bytes plus the record count and the reserved word make the header; each point is two
// 8-byte doubles.
constexpr DWORD kHeaderSize = 16;
constexpr DWORD kRecordHeaderSize = 8;
constexpr DWORD kPointSize = 16;

// Rebuilds the double from two 32-bit words, low word first, so the file's byte order is honoured;
// memcpy reinterprets the bits without breaking aliasing rules.
double ReadDouble(LittleEndianReader& reader) {
  unsigned long long low = reader.Word32();
  unsigned long long high = reader.Word32();
  unsigned long long bits = low | (high << 32);
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// Mirror of ReadDouble: emits the eight bytes of the bit pattern, lowest first.
void WriteDouble(std::vector<BYTE>& out, double value) {
  unsigned long long bits;
  std::memcpy(&bits, &value, sizeof bits);
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<BYTE>(bits >> (8 * i)));
}

void Write32(std::vector<BYTE>& out, DWORD value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<BYTE>(value >> (8 * i)));
}

// Polygons need three points to enclose an area; lines and polylines need two, and the caller
// further requires a line to have exactly two.
DWORD LeastPoints(PrimitiveKind kind) { return kind == PrimitiveKind::Polygon ? 3 : 2; }

std::string RecordError(DWORD index, const char* what) { return "record " + std::to_string(index) + ": " + what; }

}  // namespace

// The first point sets both corners, so an empty box never drags a zero origin into the extents.
void Box::Add(const Point& p) {
  if (empty) {
    x0 = x1 = p.x;
    y0 = y1 = p.y;
    empty = false;
    return;
  }
  if (p.x < x0) x0 = p.x;
  if (p.x > x1) x1 = p.x;
  if (p.y < y0) y0 = p.y;
  if (p.y > y1) y1 = p.y;
}

bool ReadPrimitives(const BYTE* data, DWORD size, Drawing* drawing, std::string* error) {
  *drawing = Drawing();
  // The drawing was cleared above so every failure return leaves it empty; the result is built
  // aside and moved in only on success.
  LittleEndianReader reader(data, size);
  char magic[8] = {};
  reader.Bytes(magic, sizeof magic);
  DWORD count = reader.Word32();
  DWORD reserved = reader.Word32();
  // One ok() check after all three header fields catches a file shorter than the 16-byte header.
  if (!reader.ok() || std::memcmp(magic, kMagic, sizeof magic) != 0) {
    *error = "not a primitive file (no OVXPRIM1 header)";
    return false;
  }
  if (reserved != 0) {
    *error = "unknown header flags";
    return false;
  }
  // Each record needs at least its header and two points: a count beyond what the bytes can hold is damage.
  if (count > (size - kHeaderSize) / (kRecordHeaderSize + 2 * kPointSize)) {
    *error = "record count " + std::to_string(count) + " exceeds the file";
    return false;
  }
  Drawing result;
  result.primitives.reserve(count);
  DWORD totalPoints = 0;
  for (DWORD index = 0; index < count; ++index) {
    // The kind byte and its pad are read as one little-endian word: the low byte is the kind, and
    // the high byte must be 0.
    WORD kindAndPad = reader.Word16();
    BYTE kind = static_cast<BYTE>(kindAndPad & 0xFF);
    WORD colour = reader.Word16();
    DWORD points = reader.Word32();
    if (!reader.ok()) {
      *error = RecordError(index, "header runs past the end of the file");
      return false;
    }
    if (kind < 1 || kind > 3 || (kindAndPad >> 8) != 0) {
      *error = RecordError(index, "unknown kind");
      return false;
    }
    if (colour > 255) {
      *error = RecordError(index, "colour beyond 255");
      return false;
    }
    Primitive primitive;
    primitive.kind = static_cast<PrimitiveKind>(kind);
    primitive.colour = colour;
    // Example: a Line with 3 points or a Polygon with 2 is refused here.
    if (points < LeastPoints(primitive.kind) || (primitive.kind == PrimitiveKind::Line && points != 2)) {
      *error = RecordError(index, "wrong point count for its kind");
      return false;
    }
    // The division form avoids multiplying points by 16; totalPoints never exceeds kMaxFilePoints,
    // so the subtraction cannot wrap, and the cap bounds memory before resize.
    if (points > reader.remaining() / kPointSize || points > kMaxFilePoints - totalPoints) {
      *error = RecordError(index, "points run past the end of the file");
      return false;
    }
    totalPoints += points;
    primitive.points.resize(points);
    for (Point& point : primitive.points) {
      point.x = ReadDouble(reader);
      point.y = ReadDouble(reader);
      // NaN or infinity would poison the extents box and the later world-to-virtual transform.
      if (!std::isfinite(point.x) || !std::isfinite(point.y)) {
        *error = RecordError(index, "coordinate is not a finite number");
        return false;
      }
      result.extents.Add(point);
    }
    result.primitives.push_back(std::move(primitive));
  }
  // Trailing bytes are refused, so a file parses only when its counts account for every byte.
  if (reader.remaining() != 0) {
    *error = "bytes after the last record";
    return false;
  }
  *drawing = std::move(result);
  return true;
}

bool LoadPrimitiveFile(const std::string& windowsPath, Drawing* drawing, std::string* error) {
  HANDLE file = CreateFileA(windowsPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    *error = "cannot open " + windowsPath;
    return false;
  }
  DWORD size = GetFileSize(file, nullptr);
  std::vector<BYTE> bytes(size);
  DWORD read = 0;
  // A zero-byte file skips ReadFile; ReadPrimitives then refuses it for lacking a header.
  bool ok = size == INVALID_FILE_SIZE ? false : (size == 0 || ReadFile(file, bytes.data(), size, &read, nullptr));
  CloseHandle(file);
  if (!ok || read != size) {
    *error = "cannot read " + windowsPath;
    return false;
  }
  if (!ReadPrimitives(bytes.data(), size, drawing, error)) {
    *error = windowsPath + ": " + *error;
    return false;
  }
  return true;
}

std::vector<BYTE> WritePrimitives(const Drawing& drawing) {
  // Writes the layout ReadPrimitives reads; colour goes out as two bytes, low first, matching the
  // Word16 read.
  std::vector<BYTE> out(kMagic, kMagic + sizeof kMagic);
  Write32(out, static_cast<DWORD>(drawing.primitives.size()));
  Write32(out, 0);
  for (const Primitive& primitive : drawing.primitives) {
    out.push_back(static_cast<BYTE>(primitive.kind));
    out.push_back(0);
    out.push_back(static_cast<BYTE>(primitive.colour));
    out.push_back(static_cast<BYTE>(primitive.colour >> 8));
    Write32(out, static_cast<DWORD>(primitive.points.size()));
    for (const Point& point : primitive.points) {
      WriteDouble(out, point.x);
      WriteDouble(out, point.y);
    }
  }
  return out;
}

}  // namespace cadhost
