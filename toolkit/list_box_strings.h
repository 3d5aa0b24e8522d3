#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TListBox;

// The items of a list box, acting on the control itself: append, read, delete and move by
// position, and the save and load of the whole list to a file. None of them selects an item.
class TListBoxStrings {
public:
    explicit TListBoxStrings(TListBox* listBox) : m_listBox(listBox) {}

    int32_t Count() const;
    // Raises EStringListError for a position that names no item.
    std::string Get(int32_t index) const;
    std::string operator[](int32_t index) const { return Get(index); }
    int32_t Add(const std::string& item);
    void Delete(int32_t index);
    void Move(int32_t from, int32_t to);
    std::vector<std::string> ToVector() const;

    void SaveToFile(const std::string& fileName) const;
    // Replaces every item with the file's lines, no item selected, scrolled to the top, drawn once.
    void LoadFromFile(const std::string& fileName);

private:
    TListBox* m_listBox;
};
