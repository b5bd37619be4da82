#include "download/publisher_pin.h"

// Generated at configure time from PARLOMIND_PUBLISHER_PIN (already checked
// and normalised there): defines PARLOMIND_PUBLISHER_PIN_VALUE.
#include "publisher_pin_value.h"

namespace Download {

PublisherPin BuiltInPublisherPin() { return PublisherPin{PARLOMIND_PUBLISHER_PIN_VALUE}; }

}  // namespace Download
