// The system's clipboard, through SDL.
#pragma once

#include "editor/ports.h"

namespace korvane {

class SdlClipboard final : public ClipboardPort {
 public:
  void SetText(const std::string& text) override;
  std::string Text() override;
};

}  // namespace korvane
