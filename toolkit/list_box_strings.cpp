#include "toolkit/list_box_strings.h"

#include "toolkit/item_model.h"
#include "toolkit/list_box.h"
#include "toolkit/list_view.h"

#include "tasks/exceptions.h"
#include "tasks/list_file.h"
#include "tasks/list_format.h"

namespace {

// Holds the list's drawing from the start of an operation to its end, whatever happens between.
class RedrawSuspended {
public:
    explicit RedrawSuspended(ListView* view) : m_view(view) { m_view->SuspendRedraw(); }
    ~RedrawSuspended() { m_view->ResumeRedraw(); }

private:
    ListView* m_view;
};

} // namespace

int32_t TListBoxStrings::Count() const {
    return m_listBox->Model()->Strings().Count();
}

const std::string& TListBoxStrings::Get(int32_t index) const {
    return m_listBox->Model()->Strings().Get(index);
}

int32_t TListBoxStrings::Add(const std::string& item) {
    const int32_t index = Count();
    m_listBox->Model()->InsertItem(index, item);
    return index;
}

void TListBoxStrings::Delete(int32_t index) {
    m_listBox->Model()->DeleteItem(index);
}

void TListBoxStrings::Move(int32_t from, int32_t to) {
    RedrawSuspended suspended(m_listBox->View());
    if (from == to)
        return;
    std::string item = Get(from);
    Delete(from);
    m_listBox->Model()->InsertItem(to, std::move(item));
}

std::vector<std::string> TListBoxStrings::ToVector() const {
    return m_listBox->Model()->Strings().Items();
}

void TListBoxStrings::SaveToFile(const std::string& fileName) const {
    ListFile(fileName).Save(m_listBox->Model()->Strings().Items());
}

void TListBoxStrings::LoadFromFile(const std::string& fileName) {
    const std::string bytes = ListFile(fileName).Read();
    RedrawSuspended suspended(m_listBox->View());
    std::vector<std::string> items = SplitLines(bytes);
    const auto capacity = static_cast<size_t>(m_listBox->Model()->Capacity());
    const bool refused = items.size() > capacity;
    if (refused)
        items.resize(capacity);
    m_listBox->Model()->ReplaceAll(std::move(items));
    m_listBox->View()->ResetSelectionAndScroll();
    if (refused)
        throw EOutOfResources("Unable to insert a line");
}
