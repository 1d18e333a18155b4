// Every menu of the resource module gives each item of one level its own
// accelerator ("~x"), so that a key reaches one item only; a later addition
// that takes a letter already used fails here.

#include "platform/menu.h"
#include "platform/resources.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <string>
#include <vector>

namespace {

// The accelerator of a menu text, lower case, or 0 when it has none.
char acceleratorOf(const std::string& text) {
    const std::size_t mark = text.find('~');
    if (mark == std::string::npos || mark + 1 >= text.size()) {
        return 0;
    }
    return static_cast<char>(std::tolower(static_cast<unsigned char>(text[mark + 1])));
}

// Every pair of items of one level that share a letter, named with where they are.
void collectSharedAccelerators(const platform::Menu& menu, const std::string& where,
                               std::vector<std::string>& shared) {
    std::map<char, std::string> taken;
    for (const platform::MenuItem& item : menu.items()) {
        if (item.separator) {
            continue;
        }
        if (const char key = acceleratorOf(item.text)) {
            if (const auto [at, fresh] = taken.emplace(key, item.text); !fresh) {
                shared.push_back(where + ": \"" + at->second + "\" and \"" + item.text +
                                 "\" both take " + key);
            }
        }
        if (item.submenu) {
            collectSharedAccelerators(*item.submenu, where + " > " + item.text, shared);
        }
    }
}

std::vector<std::string> sharedAccelerators(const platform::Menu& menu, const std::string& where) {
    std::vector<std::string> shared;
    collectSharedAccelerators(menu, where, shared);
    return shared;
}

TEST(MenuAccelerators, AreUniqueWithinEachLevelOfEveryMenu) {
    const auto module = platform::ResourceModule::load(QORFTP_TEST_RCC);
    ASSERT_NE(module, nullptr);
    const std::vector<std::uint32_t> ids = module->menuIds();
    ASSERT_GE(ids.size(), 5u) << "the menu bar and the four context menus";
    for (const std::uint32_t id : ids) {
        const std::unique_ptr<platform::Menu> menu = module->loadMenu(id);
        ASSERT_NE(menu, nullptr) << id;
        EXPECT_EQ(sharedAccelerators(*menu, "menu " + std::to_string(id)),
                  std::vector<std::string>{});
    }
}

TEST(MenuAccelerators, TheCheckFindsALetterSharedInASubmenu) {
    platform::Menu bar(1);
    platform::MenuItem options;
    options.text = "~Options";
    options.submenu = std::make_unique<platform::Menu>(2);
    for (const char* text : {"~Defaults...", "Unique ~download names", "~Upload"}) {
        platform::MenuItem item;
        item.text = text;
        options.submenu->items().push_back(std::move(item));
    }
    bar.items().push_back(std::move(options));
    EXPECT_EQ(sharedAccelerators(bar, "bar"),
              std::vector<std::string>{
                  "bar > ~Options: \"~Defaults...\" and \"Unique ~download names\" both take d"});
}

} // namespace
