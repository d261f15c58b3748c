#pragma once
// Listens for the synchronised store's load from the cloud: when it succeeds while the world
// map is showing, the map sets up its badges again, so progress merged from another computer
// shows at once. One instance listens at a time; a later copy removes its node.

#include "platform/component.hpp"

namespace ht {

class CloudLoadScript : public Component {
public:
    HT_COMPONENT(CloudLoadScript)
    /// The instance registered for the load notification.
    static Handle<CloudLoadScript> initializationCheck;

    void OnCloudLoadComplete(bool success);

    void onCreate() override;
    void onDestroy() override;

private:
    int listenerId_ = 0;
};

}  // namespace ht
