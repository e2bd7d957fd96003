// libFuzzer target: template loading, expression parsing and layout (see TemplateFuzz.h).

#include "TemplateFuzz.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zv::print::fuzz::runTemplateOnce(
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    return 0;
}
