#pragma once
// The system clipboard as the screens see it: one current clipboard for the process. Until a window
// installs the system's, the text stays inside the process, which is what headless runs and tests use.

#include <string>

namespace ui {

class IClipboard {
public:
    virtual ~IClipboard() = default;
    virtual void SetText(const std::string& text) = 0;
    [[nodiscard]] virtual std::string GetText() const = 0;
};

// Holds the last text copied, for headless runs and tests.
class InProcessClipboard final : public IClipboard {
public:
    void SetText(const std::string& text) override { m_text = text; }
    [[nodiscard]] std::string GetText() const override { return m_text; }

private:
    std::string m_text;
};

class Clipboard {
public:
    /// The clipboard in use; the process's own in-process one unless another was installed.
    [[nodiscard]] static IClipboard& Current() noexcept;
    /// Installs `clipboard` (null: back to the in-process one); the caller keeps it alive.
    static void SetCurrent(IClipboard* clipboard) noexcept;
    static void SetText(const std::string& text) { Current().SetText(text); }
    [[nodiscard]] static std::string GetText() { return Current().GetText(); }
};

}  // namespace ui
