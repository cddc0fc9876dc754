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
