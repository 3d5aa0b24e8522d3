// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "toolkit/edit.h"
#include "toolkit/form.h"
#include "toolkit/list_box.h"
#include "toolkit/timer.h"

#include <string>

// The main window: the list, the entry box over it and the reload timer, with the handlers that
// carry out every command.
class TForm1 : public TForm {
public:
    TForm1();

    TTimer* Timer1;
    TEdit* Edit1;
    TListBox* ListBox1;

    void Edit1KeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
    void ListBox1DblClick(TObject* Sender);
    void Timer1Timer(TObject* Sender);
    void FormCreate(TObject* Sender);
    void ListBox1DragDrop(TObject* Sender, TObject* Source, int X, int Y);
    void ListBox1DragOver(TObject* Sender, TObject* Source, int X, int Y, TDragState State,
                          bool& Accept);
    void ListBox1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void ListBox1Click(TObject* Sender);
    void ListBox1KeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
};

// Starts reading the list on a thread of its own while the toolkit starts, for FormCreate's load.
void ReadListAhead(const char* programName);

extern TForm1* Form1;
extern std::string ListFileName;
extern TPoint DragFromPoint;
