// Message boxes for start-up failures and escaped errors. Texts are UTF-8.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace platform {

enum class TMessageIcon { None, Error };

class TMessageBoxService {
public:
    virtual ~TMessageBoxService() = default;
    // Shows the box and waits until it is dismissed; with no display that can show it,
    // nothing (TApplication::ShowError has put the text on standard error first).
    virtual void Show(const std::string& caption, const std::string& text, TMessageIcon icon) = 0;
};

// SDL's simple message box.
std::unique_ptr<TMessageBoxService> CreateSdlMessageBox();

// Records every box.
class TRecordedMessageBoxes : public TMessageBoxService {
public:
    struct TBox {
        std::string Caption;
        std::string Text;
        TMessageIcon Icon;
    };
    void Show(const std::string& caption, const std::string& text, TMessageIcon icon) override
    {
        Boxes.push_back({caption, text, icon});
    }
    std::vector<TBox> Boxes;
};

}  // namespace platform
