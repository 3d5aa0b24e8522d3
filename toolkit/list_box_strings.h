// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class FileWatch;
class SharedList;
class TListBox;

// The items of a list box, acting on the control itself: append, read, delete and move by
// position, and the save and load of the whole list to a file. None of them selects an item.
class TListBoxStrings {
public:
    explicit TListBoxStrings(TListBox* listBox);
    ~TListBoxStrings();

    int32_t Count() const;
    // Raises EStringListError for a position that names no item.
    std::string Get(int32_t index) const;
    std::string operator[](int32_t index) const { return Get(index); }
    int32_t Add(const std::string& item);
    void Delete(int32_t index);
    void Move(int32_t from, int32_t to);
    std::vector<std::string> ToVector() const;

    // Writes the items to the file. When another copy or a sync service changed the file since
    // this list last loaded or saved it, both sides' changes are merged, and the list shows the
    // merge as a load would.
    void SaveToFile(const std::string& fileName);
    // Replaces every item with the file's lines, no item selected, scrolled to the top, drawn once.
    // A file that has overwritten this list's last save without carrying it on (as engines that
    // keep the newest file do) gets the save's changes merged back in and saved, and shows them.
    // From then on the list also follows the file: a change made to it by another process shows
    // within a moment, without waiting for the next load, and conflict copies that sync engines
    // leave beside it are folded into it, as they arrive and once before this first load.
    void LoadFromFile(const std::string& fileName);

private:
    // Replaces the rows with the bytes' lines (none: the rows stay), as a load does.
    void load(std::optional<std::string> bytes);
    SharedList& shared(const std::string& fileName);
    void follow(const std::string& fileName);
    void foldCopies();
    void lookAgainWhenSettled();

    TListBox* m_listBox;
    std::unique_ptr<SharedList> m_shared;
    std::string m_sharedName;
    std::unique_ptr<FileWatch> m_watch;
    std::string m_watchedName;
};
