/*
 * Holds the single process-wide values object and loads resource strings from its module.
 */
#include "shell/process_values.h"

ProcessValues& processValues() {
    static ProcessValues values;
    return values;
}

std::string loadString(std::uint32_t id) {
    const platform::ResourceModule* module = processValues().ResourceModule;
    return module ? module->loadString(id) : std::string();
}
