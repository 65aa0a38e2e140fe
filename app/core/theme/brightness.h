#pragma once

namespace pellora {

enum class Brightness { Light, Dark };

} // namespace pellora
