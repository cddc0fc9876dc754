# Deployment settings: addresses and names that differ per distribution of the
# product. An empty value keeps the feature that needs it quiet.
set(ZANDEL_COMPANY_NAME "Zandel Labs" CACHE STRING "Name of the company shown in the product")
set(ZANDEL_UPDATE_SITE "" CACHE STRING "Base address of the update site")
set(ZANDEL_USAGE_SERVICE "" CACHE STRING "Base address of the usage service")
set(ZANDEL_PRODUCT_SITE "" CACHE STRING "Product web site")
set(ZANDEL_PRIVACY_PAGE "" CACHE STRING "Privacy page address")
set(ZANDEL_TERMS_PAGE "" CACHE STRING "Terms page address")
set(ZANDEL_SUPPORT_MAIL "" CACHE STRING "Support mail address")
set(ZANDEL_DOWNLOAD_PAGE "" CACHE STRING "Download page address")
set(ZANDEL_STORE_RATING_PAGE "" CACHE STRING "Store rating page address")
set(ZANDEL_APP_STORE_ID "" CACHE STRING "App Store application id (digits)")
set(ZANDEL_MAC_APP_STORE_ID "" CACHE STRING "Mac App Store application id (digits)")
set(ZANDEL_PLAY_STORE_PACKAGE "" CACHE STRING "Google Play package name")
set(ZANDEL_MICROSOFT_STORE_PRODUCT_ID "" CACHE STRING "Microsoft Store product id")
set(ZANDEL_HEIF_EXTENSION_PAGE "https://apps.microsoft.com/detail/9pmmsr1cgpwg" CACHE STRING
  "Store page of the HEIF image extension (shown when photos need it)")
set(ZANDEL_HEVC_EXTENSION_PAGE "https://apps.microsoft.com/detail/9nmzlz57r3t7" CACHE STRING
  "Store page of the HEVC video extension (shown when photos need it)")
