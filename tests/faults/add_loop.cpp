// SPDX-License-Identifier: GPL-3.0-or-later
// One copy of the program adding items as a user would, each change saved at once with the merge
// against what this copy last loaded or saved: "add_loop FILE TAG COUNT". Exits 0 when done.
#include "tasks/list_file.h"
#include "tasks/string_list.h"

#include <string>

int main(int argc, char** argv) {
    if (argc != 4)
        return 2;
    const ListFile file(argv[1]);
    StringList list;
    list.Load(file.Read());
    const int count = std::stoi(argv[3]);
    for (int i = 0; i < count; ++i) {
        list.Add(std::string(argv[2]) + " " + std::to_string(i));
        ListFile::Saved saved = file.SaveMerged(list.Base(), list.Text());
        if (saved.merged)
            list.Load(std::move(saved.text));
        else
            list.Adopt(std::move(saved.text));
    }
    return 0;
}
