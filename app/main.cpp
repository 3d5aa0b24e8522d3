// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/application.h"
#include "ui/unit1.h"

int main(int, char** argv) {
    ReadListAhead(argv[0]);
    TApplication application(argv[0]);
    Application->Initialize();
    Application->CreateForm(Form1);
    Application->Run();
    return 0;
}
