/*
 * Prints JSON by hand, one object to a line. TraceJson_WriteFrame goes from the scene variables
 * through the record and the grids to the draws held by the scripted kit, while
 * TraceJson_WriteLayout prints the screen's geometry. The helpers each write one fragment straight
 * to the stream and most put the comma in front of their own member, so the order of the calls is
 * what keeps the punctuation valid.
 */
#include "kelmo-replay/trace_json.h"

#include "display/layout.h"
#include "main/scene_state.h"
#include "model/blocks_game.h"
#include "model/grids.h"
#include "platform/kit.h"
#include "platform/scripted/scripted_kit.h"

namespace {

void WriteString(std::FILE* out, const char* text)
{
    std::fputc('"', out);
    // Read as unsigned, so a byte of 0x80 or more is not taken for a negative number below 0x20.
    // Such bytes pass through unchanged, which keeps UTF-8 text whole.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        switch (*p) {
        case '"': std::fputs("\\\"", out); break;
        case '\\': std::fputs("\\\\", out); break;
        case '\n': std::fputs("\\n", out); break;
        case '\r': std::fputs("\\r", out); break;
        case '\t': std::fputs("\\t", out); break;
        default:
            if (*p < 0x20)
                std::fprintf(out, "\\u%04x", *p);
            else
                std::fputc(*p, out);
        }
    }
    std::fputc('"', out);
}

// The comma belongs to the member it precedes. Pass `first` only for the member right after an
// opening brace, or the object starts with a stray comma.
void WriteInt(std::FILE* out, const char* name, int value, bool first = false)
{
    std::fprintf(out, "%s\"%s\":%d", first ? "" : ",", name, value);
}

// Has no `first` form, so a flag must follow another member of the same object.
void WriteFlag(std::FILE* out, const char* name, bool value)
{
    std::fprintf(out, ",\"%s\":%s", name, value ? "true" : "false");
}

// Writes a grid as an array of strings, a character per cell, from cells laid out row after row. A
// row of 0, 3, 7 becomes "037". Only the last decimal digit is kept to hold the columns in line,
// so 12 would show as 2.
void WriteRows(std::FILE* out, const int* cells, int rows, int columns)
{
    std::fputc('[', out);
    for (int r = 0; r < rows; ++r) {
        std::fputs(r ? ",\"" : "\"", out);
        for (int c = 0; c < columns; ++c)
            std::fputc('0' + cells[r * columns + c] % 10, out);
        std::fputc('"', out);
    }
    std::fputc(']', out);
}

// The record's fields, one by one: 17 numbers (TextColor, fixed at start-up, is left out)
// and 16 flags. A field added to the record must be printed here, or the traces miss it.
static_assert(sizeof(BlocksGame) == 18 * sizeof(int) + 16 * sizeof(bool), "print the record's new field");

// Starts with a comma and must therefore follow another member. The JSON names repeat the record's
// field names, so renaming a field here also changes what a reader of the trace has to look up.
void WriteGame(std::FILE* out, const BlocksGame& g)
{
    std::fputs(",\"game\":{", out);
    WriteInt(out, "Count_ClearedRows", g.Count_ClearedRows, true);
    WriteInt(out, "BlockType_Now", g.BlockType_Now);
    WriteInt(out, "BlockType_Next1", g.BlockType_Next1);
    WriteInt(out, "BlockType_Next2", g.BlockType_Next2);
    WriteInt(out, "BlockType_Next3", g.BlockType_Next3);
    WriteInt(out, "Counter_PushOneMove", g.Counter_PushOneMove);
    WriteInt(out, "Count_Landing", g.Count_Landing);
    WriteInt(out, "Limit_Landing", g.Limit_Landing);
    WriteInt(out, "Count_Drop", g.Count_Drop);
    WriteInt(out, "Interval_Drop", g.Interval_Drop);
    WriteInt(out, "Count_Pause", g.Count_Pause);
    WriteInt(out, "Limit_Pause", g.Limit_Pause);
    WriteInt(out, "BlocksRotation", g.BlocksRotation);
    WriteInt(out, "BlocksPosition_X", g.BlocksPosition_X);
    WriteInt(out, "BlocksPosition_Y", g.BlocksPosition_Y);
    WriteInt(out, "Score", g.Score);
    WriteInt(out, "InputBits", g.InputBits);
    WriteFlag(out, "Flag_FirstBlock", g.Flag_FirstBlock);
    WriteFlag(out, "Flag_PreviewStale", g.Flag_PreviewStale);
    WriteFlag(out, "Flag_QueueAdvanced", g.Flag_QueueAdvanced);
    WriteFlag(out, "Flag_AdvanceBlock", g.Flag_AdvanceBlock);
    WriteFlag(out, "Flag_CheckRows", g.Flag_CheckRows);
    WriteFlag(out, "Flag_CollapseRows", g.Flag_CollapseRows);
    WriteFlag(out, "Flag_DropStep", g.Flag_DropStep);
    WriteFlag(out, "Flag_GameOver", g.Flag_GameOver);
    WriteFlag(out, "Flag_RotateHeld", g.Flag_RotateHeld);
    WriteFlag(out, "Flag_SideFresh", g.Flag_SideFresh);
    WriteFlag(out, "Flag_LockRequest", g.Flag_LockRequest);
    WriteFlag(out, "Flag_Resting", g.Flag_Resting);
    WriteFlag(out, "Flag_ResetPending", g.Flag_ResetPending);
    WriteFlag(out, "Flag_Pause", g.Flag_Pause);
    WriteFlag(out, "Flag_TileLoadError", g.Flag_TileLoadError);
    WriteFlag(out, "Flag_FrameLoadError", g.Flag_FrameLoadError);
    std::fputc('}', out);
}

// Lists the draws in the kit's index order. With no draws the loop does not run and the member is
// an empty array, so it is present in each frame's line.
void WriteDraws(std::FILE* out)
{
    std::fputs(",\"draws\":[", out);
    for (int i = 0; i < ScriptedKit_DrawCount(); ++i) {
        const ScriptedDraw& d = ScriptedKit_Draw(i);
        std::fputs(i ? ",{" : "{", out);
        // Two shapes of entry: an image has a name and perhaps a tile, and every other kind is
        // written as text with its colour. A reader can tell them apart by the "image" or "text"
        // member.
        if (d.kind == ScriptedKit_DrawImage) {
            std::fputs("\"image\":", out);
            WriteString(out, d.image);
            std::fprintf(out, ",\"x\":%d,\"y\":%d", d.x, d.y);
            // A negative tile means there is none to report, and the member is left out. Tile 0 is
            // a real index and is printed.
            if (d.tile >= 0)
                std::fprintf(out, ",\"tile\":%d", d.tile);
        } else {
            std::fputs("\"text\":", out);
            WriteString(out, d.text);
            // The colour is split by the kit's own functions, so the trace does not depend on how
            // a kit packs a colour into one int.
            std::fprintf(out, ",\"x\":%d,\"y\":%d,\"rgb\":[%d,%d,%d]", d.x, d.y, Kit_ColorRed(d.color),
                Kit_ColorGreen(d.color), Kit_ColorBlue(d.color));
        }
        std::fputc('}', out);
    }
    std::fputc(']', out);
}

// A nested object with its own leading comma: a point at 8, 16 named "score" gives
// ,"score":{"x":8,"y":16}.
void WritePoint(std::FILE* out, const char* name, LayoutPoint point)
{
    std::fprintf(out, ",\"%s\":{\"x\":%d,\"y\":%d}", name, point.x, point.y);
}

void WriteRect(std::FILE* out, const char* name, LayoutRect rect)
{
    std::fprintf(out, ",\"%s\":{\"x\":%d,\"y\":%d,\"width\":%d,\"height\":%d}", name, rect.x, rect.y, rect.width,
                 rect.height);
}

} // namespace

// Uses neither the record nor the contents of the grids, so no frame needs to have run. The "grid"
// member gives its size as rows and columns, to be multiplied by "cell" for pixels.
void TraceJson_WriteLayout(std::FILE* out)
{
    std::fprintf(out, "{\"picture\":{\"width\":%d,\"height\":%d}", Kit_PictureWidth, Kit_PictureHeight);
    std::fprintf(out, ",\"cell\":%d", Cell_Pixels);
    std::fprintf(out, ",\"text_cell\":{\"width\":%d,\"height\":%d}", Text_CellWidth, Text_CellHeight);
    std::fprintf(out, ",\"grid\":{\"x\":%d,\"y\":%d,\"rows\":%d,\"columns\":%d}", Grid_Left, Grid_Top, Grid_Rows,
                 Grid_Columns);
    std::fprintf(out, ",\"preview\":{\"x\":%d,\"y\":%d}", Preview_Left, Preview_Top);
    WriteRect(out, "well", Layout_Well);
    WriteRect(out, "field_frame", Layout_FieldFrameArea);
    WriteRect(out, "play_area", Layout_PlayArea);
    WriteRect(out, "game_over_area", Layout_GameOverArea);
    WritePoint(out, "next", Layout_Next);
    WritePoint(out, "score", Layout_Score);
    WritePoint(out, "game_over_image", Layout_GameOverImage);
    WritePoint(out, "game_over_prompt", Layout_GameOverPrompt);
    WritePoint(out, "game_over_label", Layout_GameOverLabel);
    WritePoint(out, "title", Layout_Title);
    WritePoint(out, "result_score", Layout_ResultScore);
    WritePoint(out, "tile_error_line", Layout_TileErrorLine);
    WritePoint(out, "frame_error_line", Layout_FrameErrorLine);
    std::fputs("}\n", out);
}

// Only the record comes in as an argument; the scene, the grids and the draws are read where they
// stand at the time of the call. Call it after a frame's work and before the next frame starts, or
// the line mixes two frames.
void TraceJson_WriteFrame(std::FILE* out, unsigned long long frame, const BlocksGame& game)
{
    std::fputc('{', out);
    // Printed directly because the frame number is wider than the int that WriteInt takes. It
    // opens the object, so the members after it can all bring their comma.
    std::fprintf(out, "\"frame\":%llu", frame);
    WriteInt(out, "scene", Scene);
    WriteInt(out, "final_score", FinalScore);
    WriteFlag(out, "game_over_shown", Flag_GameOverShown);
    WriteFlag(out, "asset_error", Flag_AssetError);
    WriteGame(out, game);
    std::fputs(",\"field\":", out);
    // Passing the address of the first cell lets one function print the field and the square shape
    // boxes, whose sizes differ.
    WriteRows(out, &Field[0][0], Grid_Rows, Grid_Columns);
    std::fputs(",\"blocks_now\":", out);
    WriteRows(out, &Blocks_Now[0][0], Shape_Size, Shape_Size);
    std::fputs(",\"blocks_preview\":", out);
    WriteRows(out, &Blocks_Preview[0][0], Shape_Size, Shape_Size);
    WriteDraws(out);
    std::fputs("}\n", out);
}
