// The kit library's translation unit anchor.
