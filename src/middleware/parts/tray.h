#pragma once

// The tray icon's side of the program that the dispatch reaches: the notice shown while the phone
// is not usable yet.
namespace kolm::middleware {

class TrayPort {
public:
    virtual ~TrayPort() = default;
    virtual void showNoticeDialog() = 0;
};

class QuietTray : public TrayPort {
public:
    void showNoticeDialog() override {}
};

}  // namespace kolm::middleware
