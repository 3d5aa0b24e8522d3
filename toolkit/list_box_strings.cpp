#include "toolkit/list_box_strings.h"

#include "toolkit/item_model.h"
#include "toolkit/list_box.h"
#include "toolkit/list_view.h"

#include "tasks/list_file.h"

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

std::string TListBoxStrings::Get(int32_t index) const {
    return std::string(m_listBox->Model()->Strings().Get(index));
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
    m_listBox->Model()->MoveItem(from, to);
}

std::vector<std::string> TListBoxStrings::ToVector() const {
    return m_listBox->Model()->Strings().ToVector();
}

void TListBoxStrings::SaveToFile(const std::string& fileName) const {
    ListFile(fileName).SaveText(m_listBox->Model()->Strings().Text());
}

void TListBoxStrings::LoadFromFile(const std::string& fileName) {
    std::string bytes = ListFile(fileName).Read();
    RedrawSuspended suspended(m_listBox->View());
    // The selection and the scroll position go even where the items stay, and before a refused
    // line is reported.
    struct Reset {
        ListView* view;
        ~Reset() { view->ResetSelectionAndScroll(); }
    } reset{m_listBox->View()};
    m_listBox->Model()->Load(std::move(bytes));
}
