// The settings store on a config.ini holding the fuzzer's bytes: loading and repairing it, the
// getters, and a save of new values that must read back as saved.

#include "fuzzsupport.h"

#include "cconfig.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The store reads config.ini from the working directory.
    static const bool moved = QDir::setCurrent(fuzz::scratchDir());
    fuzz::check(moved, "cannot enter the scratch folder");
    fuzz::writeFile(QStringLiteral("config.ini"), data, size);

    CConfig::resetInstance();
    CConfig *config = CConfig::instance();
    fuzz::check(config->status() == 0 || config->status() == -1, "loading left a status other than 0 or -1");
    if (config->status() == 0) {
        // Loading repairs what is out of range.
        fuzz::check(config->convergenceMethod() <= 2, "a loaded convergence method is out of range");
        fuzz::check(config->varianceMethod() <= 2, "a loaded variability method is out of range");
        fuzz::check(config->useMedian() <= 1, "a loaded centre is out of range");
        fuzz::check(config->showInfo() <= 1, "a loaded information flag is out of range");
        config->offsetCount();
    } else {
        config->writeDefaults();
    }

    const qint32 offset = size == 0 ? 0 : qint32(data[0]) - 64;
    config->saveValues(2, 1, 0, offset, 1);
    CConfig::resetInstance();
    config = CConfig::instance();
    fuzz::check(config->status() == 0, "a saved config.ini does not load");
    fuzz::check(config->convergenceMethod() == 2 && config->varianceMethod() == 1 && config->useMedian() == 0
                    && config->showInfo() == 1 && config->offsetCount() == CConfig::toCount(offset),
                "saved settings read back differently");
    return 0;
}
