// Usage counting facade.
