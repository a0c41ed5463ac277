#pragma once
// The application's built-in resources: templates registered in code under their path.

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/Template.h"

namespace engine {

class Resources {
public:
    // Registers (or replaces) the template at `path` in the current world.
    static void Register(std::string path, Template::Builder builder);
    // The template at `path`, or null when there is none.
    static std::shared_ptr<const Template> Load(std::string_view path);

    std::map<std::string, std::shared_ptr<const Template>, std::less<>> m_templates;
};

}  // namespace engine
