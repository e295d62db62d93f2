// Marker names and descriptions of ITU-T T.81, table B.1.

#include "image/jpeg_segments.h"

namespace {

// One row of the table: the short marker name and its description, both string literals that stay
// valid for the program's life.
struct MarkerName {
    const char* name;
    const char* description;
};

// 0xC0 … 0xFE; entries without a name are not markers of the standard.
const MarkerName markerNames[] = {
    {"SOF0", "Encoding (baseline)"},
    {"SOF1", "Encoding (extended sequential)"},
    {"SOF2", "Encoding (progressive)"},
    {"SOF3", "Encoding (lossless)"},
    {"DHT", "Define Huffman table"},
    {"SOF5", "Encoding (differential sequential)"},
    {"SOF6", "Encoding (differential progressive)"},
    {"SOF7", "Encoding (differential lossless)"},
    {"JPG", "Extension"},
    {"SOF9", "Encoding (extended sequential, arithmetic)"},
    {"SOF10", "Encoding (progressive, arithmetic)"},
    {"SOF11", "Encoding (lossless, arithmetic)"},
    {"DAC", "Define arithmetic coding conditioning"},
    {"SOF13", "Encoding (differential sequential, arithmetic)"},
    {"SOF14", "Encoding (differential progressive, arithmetic)"},
    {"SOF15", "Encoding (differential lossless, arithmetic)"},
    {"RST0", "Restart 0"},
    {"RST1", "Restart 1"},
    {"RST2", "Restart 2"},
    {"RST3", "Restart 3"},
    {"RST4", "Restart 4"},
    {"RST5", "Restart 5"},
    {"RST6", "Restart 6"},
    {"RST7", "Restart 7"},
    {"SOI", "Start of image"},
    {"EOI", "End of image"},
    {"SOS", "Start of scan"},
    {"DQT", "Define quantization table"},
    {"DNL", "Define number of lines"},
    {"DRI", "Define restart interval"},
    {"DHP", "Define hierarchical progression"},
    {"EXP", "Expand reference component"},
    {"APP0", "Application segment 0"},
    {"APP1", "Application segment 1"},
    {"APP2", "Application segment 2"},
    {"APP3", "Application segment 3"},
    {"APP4", "Application segment 4"},
    {"APP5", "Application segment 5"},
    {"APP6", "Application segment 6"},
    {"APP7", "Application segment 7"},
    {"APP8", "Application segment 8"},
    {"APP9", "Application segment 9"},
    {"APP10", "Application segment 10"},
    {"APP11", "Application segment 11"},
    {"APP12", "Application segment 12"},
    {"APP13", "Application segment 13"},
    {"APP14", "Application segment 14"},
    {"APP15", "Application segment 15"},
    {"JPG0", "Extension 0"},
    {"JPG1", "Extension 1"},
    {"JPG2", "Extension 2"},
    {"JPG3", "Extension 3"},
    {"JPG4", "Extension 4"},
    {"JPG5", "Extension 5"},
    {"JPG6", "Extension 6"},
    {"JPG7", "Extension 7"},
    {"JPG8", "Extension 8"},
    {"JPG9", "Extension 9"},
    {"JPG10", "Extension 10"},
    {"JPG11", "Extension 11"},
    {"JPG12", "Extension 12"},
    {"JPG13", "Extension 13"},
    {"COM", "Comment"},
};

// Maps a marker code to its row by its offset from 0xC0, or to null when the code is outside the
// table. For example, 0xC4 gives row 4, DHT, and 0xFE gives row 62, COM.
const MarkerName* find(int marker)
{
    // Code of SOF0, the table's first row.
    const int first = 0xC0;
    // The count follows the array, so adding a row widens the accepted range without touching the
    // check. With 63 rows, the range runs from 0xC0 up to 0xFE.
    const int count = static_cast<int>(sizeof markerNames / sizeof markerNames[0]);
    // 0xFF, every code below 0xC0 and any negative value all fall outside the range and yield
    // null.
    return marker >= first && marker < first + count ? &markerNames[marker - first] : nullptr;
}

} // namespace

extern "C" {

// C linkage lets C code look up names. The result is null for codes outside 0xC0…0xFE, so callers
// must check it before printing.
const char* jpeg_marker_get_name(int marker)
{
    const MarkerName* entry = find(marker);
    return entry ? entry->name : nullptr;
}

// Same lookup as jpeg_marker_get_name, but returns the longer text, for example "Start of scan"
// for 0xDA.
const char* jpeg_marker_get_description(int marker)
{
    const MarkerName* entry = find(marker);
    return entry ? entry->description : nullptr;
}

} // extern "C"
