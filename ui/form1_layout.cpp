// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/form1_icon.h"
#include "ui/unit1.h"

// The stored layout, applied in its stored order: the window, then ListBox1, Edit1 and Timer1,
// each created and given its settings, its events bound as they are read.
TForm1::TForm1() {
    SetCaption("Wistrel");
    SetBounds(192, 113, 698, 477);
    SetColor(clBtnFace);
    SetFont({"MS Sans Serif", -11, DEFAULT_CHARSET, clWindowText});
    PixelsPerInch = 96;
    TextHeight = 13;
    SetIcon(Form1Icon);
    OnCreate = Bind(this, &TForm1::FormCreate);

    ListBox1 = new TListBox(this);
    ListBox1->SetBounds(0, 0, 690, 443);
    ListBox1->Align = TAlign::alClient;
    ListBox1->SetColor(clBlack);
    ListBox1->SetFont({"Georgia", -32, RUSSIAN_CHARSET, clSilver});
    ListBox1->SetCtl3D(false);
    ListBox1->DragMode = TDragMode::dmAutomatic;
    ListBox1->SetItemHeight(38);
    ListBox1->TabOrder = 1;
    ListBox1->SetAccessibleName("To-do items");
    ListBox1->OnClick = Bind(this, &TForm1::ListBox1Click);
    ListBox1->OnDblClick = Bind(this, &TForm1::ListBox1DblClick);
    ListBox1->OnDragDrop = Bind(this, &TForm1::ListBox1DragDrop);
    ListBox1->OnDragOver = Bind(this, &TForm1::ListBox1DragOver);
    ListBox1->OnKeyDown = Bind(this, &TForm1::ListBox1KeyDown);
    ListBox1->OnMouseDown = Bind(this, &TForm1::ListBox1MouseDown);

    Edit1 = new TEdit(this);
    Edit1->SetBounds(40, 250, 609, 80);
    Edit1->Anchors = akLeft | akRight;
    Edit1->SetColor(clMaroon);
    Edit1->SetFont({"Georgia", -64, RUSSIAN_CHARSET, clWhite});
    Edit1->SetCtl3D(true);
    Edit1->TabOrder = 0;
    Edit1->SetAccessibleName("New item");
    Edit1->OnKeyDown = Bind(this, &TForm1::Edit1KeyDown);

    Timer1 = new TTimer(this);
    Timer1->SetInterval(10000);
    Timer1->SetOnTimer(Bind(this, &TForm1::Timer1Timer));

    Loaded();
}
