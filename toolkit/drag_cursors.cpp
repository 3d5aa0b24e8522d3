// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/drag_cursors.h"

#include <QBitmap>
#include <QPixmap>

namespace {

// 32 x 32, black and white on a transparent background.
const char* const DragCursorImage[] = {"32 32 3 1",
                                       "  c None",
                                       "k c #000000",
                                       "w c #FFFFFF",
                                       "k                               ",
                                       "kk                              ",
                                       "kwk                             ",
                                       "kwwk                            ",
                                       "kwwwk                           ",
                                       "kwwwwk                          ",
                                       "kwwwwwk                         ",
                                       "kwwwwwwk                        ",
                                       "kwwwwwwwk                       ",
                                       "kwwwwwwwwk                      ",
                                       "kwwwwwwwwwk                     ",
                                       "kwwwwwwkkkkk                    ",
                                       "kwwwkwk                         ",
                                       "kwwk kwk                        ",
                                       "kwk  kwk                        ",
                                       "kk    kwk                       ",
                                       "k     kwk                       ",
                                       "       kwk                      ",
                                       "       kkk                      ",
                                       "                                ",
                                       "            kkkkkkkkkkkkkk      ",
                                       "            kwwwwwwwwwwwwk      ",
                                       "            kwwwwwwwwwwwwk      ",
                                       "            kwwwwwwwwwwwwk      ",
                                       "            kwwwwwwwwwwwwk      ",
                                       "            kwwwwwwwwwwwwk      ",
                                       "            kwwwwwwwwwwwwk      ",
                                       "            kwwwwwwwwwwwwk      ",
                                       "            kkkkkkkkkkkkkk      ",
                                       "                                ",
                                       "                                ",
                                       "                                "};

// XPM text: the first string gives 32 columns, 32 rows, three colours and one character per pixel,
// the next three bind a blank to transparent, k to black and w to white, and the rows follow.
// QPixmap parses by those counts, so adding a colour or a row means changing the first string too.
// The picture is a black ring with a bar from upper right to lower left, and its white outline
// keeps it visible over dark areas. Counted from 0, the outline spans columns 1 to 29 and rows 1
// to 29, so the ring's centre is at 15, 15.
const char* const NoDropCursorImage[] = {"32 32 3 1",
                                         "  c None",
                                         "k c #000000",
                                         "w c #FFFFFF",
                                         "                                ",
                                         "               w                ",
                                         "          wwwwwkwwwww           ",
                                         "        wwkkkkkkkkkkkww         ",
                                         "       wwkkkkkkkkkkkkkww        ",
                                         "      wkkkkkkkkkkkkkkkkkw       ",
                                         "     wkkkkkkkkkkkkkkkkkkkw      ",
                                         "    wkkkkkkwwwwwwwwwkkkkkkw     ",
                                         "   wwkkkkkww      wkkkkkkkww    ",
                                         "   wkkkkkw       wkkkkkkkkkw    ",
                                         "  wkkkkkw       wkkkkkkkkkkkw   ",
                                         "  wkkkkww      wkkkkkkkwkkkkw   ",
                                         "  wkkkkw      wkkkkkkkwwkkkkw   ",
                                         "  wkkkkw     wkkkkkkkw wkkkkw   ",
                                         "  wkkkkw    wkkkkkkkw  wkkkkw   ",
                                         " wkkkkkw   wkkkkkkkw   wkkkkkw  ",
                                         "  wkkkkw  wkkkkkkkw    wkkkkw   ",
                                         "  wkkkkw wkkkkkkkw     wkkkkw   ",
                                         "  wkkkkwwkkkkkkkw      wkkkkw   ",
                                         "  wkkkkwkkkkkkkw      wwkkkkw   ",
                                         "  wkkkkkkkkkkkw       wkkkkkw   ",
                                         "   wkkkkkkkkkw       wkkkkkw    ",
                                         "   wwkkkkkkkw      wwkkkkkww    ",
                                         "    wkkkkkkwwwwwwwwwkkkkkkw     ",
                                         "     wkkkkkkkkkkkkkkkkkkkw      ",
                                         "      wkkkkkkkkkkkkkkkkkw       ",
                                         "       wwkkkkkkkkkkkkkww        ",
                                         "        wwkkkkkkkkkkkww         ",
                                         "          wwwwwkwwwww           ",
                                         "               w                ",
                                         "                                ",
                                         "                                "};

} // namespace

// Hands out the arrow-and-box cursor from one instance, built on the first call and reused by
// later ones. A QPixmap needs the Qt application object to exist, so the first call has to come
// after TApplication has created it.
QCursor DragCursors::Drag() {
    // The hot spot 0, 0 is the arrow's tip, the k that opens the first picture row, so the
    // position reported for the pointer is the pixel under the tip. Left out, both numbers would
    // default to the centre of the pixmap, a blank pixel between the arrow and the box.
    static const QCursor cursor(QPixmap(DragCursorImage), 0, 0);
    // Returning by value is cheap because QCursor shares its data between copies, and a caller's
    // changes to its copy do not reach the static one.
    return cursor;
}

// Works as Drag does, with an instance of its own built at its own first call, so it needs the Qt
// application object just the same.
QCursor DragCursors::NoDrop() {
    // The hot spot is a transparent pixel near the top left corner, not the ring's centre at 15,
    // 15, so the ring's centre appears 13 pixels to the right of and below the pointer position.
    // Lying close to Drag's 0, 0, it shifts the picture by just 2 pixels each way when one cursor
    // replaces the other.
    static const QCursor cursor(QPixmap(NoDropCursorImage), 2, 2);
    return cursor;
}
