// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/unit1.h"

#include "toolkit/application.h"

#include "tasks/list_file.h"
#include "tasks/path_names.h"

TForm1* Form1 = nullptr;
std::string ListFileName;
TPoint DragFromPoint;

namespace {
struct Finalization {
    ~Finalization() { ListFileName.clear(); }
} finalization;

std::string listFileNameOf(const std::string& exeName) {
    return ExtractFileName(exeName) + ".txt";
}
} // namespace

void ReadListAhead(const char* programName) {
    ListFile::ReadAhead(listFileNameOf(ProgramFileName(programName)));
}

void TForm1::FormCreate(TObject*) {
    ListFileName = listFileNameOf(Application->ExeName());
    if (!FileExists(ListFileName))
        ListBox1->Items->SaveToFile(ListFileName);
    ListBox1->Items->LoadFromFile(ListFileName);
}

void TForm1::Timer1Timer(TObject*) {
    ListBox1->Items->LoadFromFile(ListFileName);
}

void TForm1::Edit1KeyDown(TObject*, WORD& Key, TShiftState) {
    if (Key == VK_ESCAPE)
        Application->Terminate();
    if (Key == VK_RETURN && !Edit1->Text().empty()) {
        const int added = ListBox1->Items->Add(Edit1->Text());
        // The box is cleared only once the item is safely in the file, so a failed save loses
        // nothing that was typed; the list gives the item back, or a second Enter would double it.
        try {
            ListBox1->Items->SaveToFile(ListFileName);
        } catch (...) {
            ListBox1->Items->Delete(added);
            throw;
        }
        Edit1->Clear();
        Edit1->Hide();
        ListBox1->SetFocus();
    }
}

void TForm1::ListBox1KeyDown(TObject*, WORD& Key, TShiftState) {
    if (Key == VK_DELETE) {
        ListBox1->Items->Delete(ListBox1->ItemIndex());
        ListBox1->Items->SaveToFile(ListFileName);
    } else if (Key == VK_ESCAPE) {
        Application->Terminate();
    } else if (Edit1->Visible()) {
        Edit1->Hide();
    } else {
        Edit1->Show();
        Edit1->SetFocus();
    }
}

void TForm1::ListBox1Click(TObject*) {
    Edit1->Hide();
}

void TForm1::ListBox1DblClick(TObject*) {
    Edit1->SetText(ListBox1->Items->Get(ListBox1->ItemIndex()));
    ListBox1->Items->Delete(ListBox1->ItemIndex());
    ListBox1->Items->SaveToFile(ListFileName);
    Edit1->Show();
    Edit1->SetFocus();
}

void TForm1::ListBox1MouseDown(TObject*, TMouseButton, TShiftState, int X, int Y) {
    DragFromPoint = {X, Y};
}

void TForm1::ListBox1DragOver(TObject*, TObject* Source, int, int, TDragState, bool& Accept) {
    Accept = Source == ListBox1;
}

void TForm1::ListBox1DragDrop(TObject*, TObject* Source, int X, int Y) {
    auto* list = dynamic_cast<TListBox*>(Source);
    const int from = list->ItemAtPos(DragFromPoint, true);
    const int to = list->ItemAtPos({X, Y}, true);
    list->Items->Move(from, to);
    ListBox1->Items->SaveToFile(ListFileName);
}
